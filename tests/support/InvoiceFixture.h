#pragma once

// Printable documents written straight into the tables of an open TestAccount (as server data:
// not stamped, no synchronisation run), with the shop's seller texts and pictures. The figures
// each document must print are noted beside it in InvoiceFixture.cpp.

#include <QString>

struct InvoiceFixture
{
    qint64 customer = 0, supplier = 0;
    qint64 productMain = 0; // unit "عدد", sub-unit "بسته", 12 in a carton (zarib)
    qint64 productCarton = 0; // zarib 0, 24 in a carton by its details' "qty"
    qint64 productVariants = 0, variant = 0, service = 0, invoiceCost = 0, bank = 0;

    qint64 sale = 0; // every kind of line, tax, both discounts, payments, cheques 1-3
    qint64 saleNoTax = 0; // a line with a tax rate on an invoice without tax
    qint64 saleDocPercent = 0; // a document percent discount over a taxed total
    qint64 saleRounding = 0; // fee 1.15 with 10 % discount
    qint64 saleDeletedProduct = 0;
    qint64 saleByStaff = 0; // entered by "demo_staff"
    qint64 purchase = 0;
    qint64 returnFromCustomer = 0; // buyer the customer, seller the shop
    qint64 returnToSupplier = 0; // buyer the shop, seller the supplier
    qint64 walkInPreInvoice = 0;

    static constexpr const char *staffUser = "demo_staff";

    // The whole set, in the account that is open now.
    static InvoiceFixture write();
    // One sale of `lines` product lines with codes (and a picture file for every tenth product
    // in the image folder when `pictures`); its business id.
    static qint64 writeLargeSale(int lines, bool pictures = true);
    // A sale whose figures have more digits than a double holds: a line of 1 at a fee of
    // 99,999,999,999,999,999,999,999 beside 2 × 1,000; paid 1,000 in cash and
    // 49,999,999,999,999,999,999,999 by card: total 100,000,000,000,000,000,001,999, paid
    // 50,000,000,000,000,000,000,999, left 50,000,000,000,000,000,001,000. Its business id.
    static qint64 writeLongSale(qint64 buyer);
};
