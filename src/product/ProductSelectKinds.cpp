#include "product/ProductSelectKinds.h"

#include "product/SKU.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"

namespace ProductSelectKinds {

SelectKinds::Loaded loadVariants(const SelectKinds::Request &request)
{
    // The variants of one product; the caller's hidden ids do not apply to this kind.
    SelectKinds::Loaded out = SelectKinds::loadNames(
        QStringLiteral("view_product"),
        QStringLiteral("SELECT id, sku_id, name, insert_by_user FROM sku WHERE remove = 0 AND product_id = ?"), request,
        false, request.productId);
    for (SelectKinds::Row &row : out.rows)
        for (const AttributeChip &chip : SKU::getAttributeChips(row.id))
            row.chips.append({chip.text, chip.color});
    return out;
}

SelectKinds::Loaded loadServices(const SelectKinds::Request &request)
{
    return SelectKinds::loadNames(
        QStringLiteral("view_service"),
        QStringLiteral("SELECT id, service_id, name, insert_by_user FROM service WHERE remove = 0"), request, true);
}

SelectKinds::Loaded loadInvoiceCosts(const SelectKinds::Request &request)
{
    return SelectKinds::loadNames(
        QStringLiteral("view_service"),
        QStringLiteral("SELECT id, invoice_cost_id, name, insert_by_user FROM invoice_cost WHERE remove = 0"), request,
        true);
}

void install()
{
    SelectKinds::Kind sku;
    sku.title = QStringLiteral("لیست تنوع‌ها");
    sku.rowIcon = MyIcons::Kind::Box;
    sku.picturePrefix = SKU::preImageName;
    sku.offerAdd(QStringLiteral("ActivityAddOrEditSKU"), QStringLiteral("ثبت تنوع جدید"), MyIcons::Kind::Add, SKU::ID);
    sku.load = loadVariants;
    SelectKinds::set(QStringLiteral("sku"), sku);

    SelectKinds::Kind service;
    service.title = QStringLiteral("لیست خدمات");
    service.rowIcon = MyIcons::Kind::Badge;
    service.picturePrefix = Service::preImageName;
    service.offerAdd(QStringLiteral("ActivityAddOrEditService"), QStringLiteral("ثبت خدمت جدید"), MyIcons::Kind::Add,
                     Service::ID);
    service.addAnswersInSingleMode = true;
    service.addAnswerTable = Service::TABLE;
    service.load = loadServices;
    SelectKinds::set(QStringLiteral("service"), service);

    SelectKinds::Kind cost;
    cost.title = QStringLiteral("لیست هزینه فاکتور");
    cost.rowIcon = MyIcons::Kind::Add;
    cost.picturePrefix = InvoiceCost::preImageName;
    cost.offerAdd(QStringLiteral("ActivityAddOrEditInvoiceCost"), QStringLiteral("ثبت هزینه جدید"), MyIcons::Kind::Add,
                  InvoiceCost::ID);
    cost.load = loadInvoiceCosts;
    SelectKinds::set(QStringLiteral("invoice_cost"), cost);
}

} // namespace ProductSelectKinds
