/*
 * Registers three kinds with the generic picker and supplies the rows for each. install() stores a
 * descriptor under a text key, and the descriptor's load member points at one of the loaders here.
 * Each loader passes SelectKinds::loadNames a "view_…" key and a SELECT over rows with remove = 0.
 * The three statements return the same four columns in the same order, with the record's own id
 * second, so a new kind should keep that shape.
 */
#include "product/ProductSelectKinds.h"

#include "product/SKU.h"
#include "records/InvoiceCost.h"
#include "records/Service.h"

namespace ProductSelectKinds {

// Holds the one statement here with a placeholder, for which request.productId is passed last; the
// other two loaders list their whole table.
SelectKinds::Loaded loadVariants(const SelectKinds::Request &request)
{
    // The variants of one product; the caller's hidden ids do not apply to this kind.
    SelectKinds::Loaded out = SelectKinds::loadNames(
        QStringLiteral("view_product"),
        QStringLiteral("SELECT id, sku_id, name, insert_by_user FROM sku WHERE remove = 0 AND product_id = ?"), request,
        false, request.productId);
    // The chips come after the names, with one SKU::getAttributeChips call per row, so the cost
    // grows with the number of variants. The rows are taken by reference so that the chips land in
    // `out` itself.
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
    // Passes the same "view_service" key as loadServices, so a change to what that key means
    // touches both lists.
    return SelectKinds::loadNames(
        QStringLiteral("view_service"),
        QStringLiteral("SELECT id, invoice_cost_id, name, insert_by_user FROM invoice_cost WHERE remove = 0"), request,
        true);
}

void install()
{
    // Designated initializers have to follow the order in which the members are declared, and a
    // member left out keeps its default.
    SelectKinds::set(QStringLiteral("sku"), {.title = QStringLiteral("لیست تنوع‌ها"),
                                             .rowIcon = MyIcons::Kind::Box,
                                             .picturePrefix = SKU::preImageName,
                                             .addScreen = QStringLiteral("ActivityAddOrEditSKU"),
                                             .addLabel = QStringLiteral("ثبت تنوع جدید"),
                                             .addIcon = MyIcons::Kind::Add,
                                             .addIdColumn = SKU::ID,
                                             .load = loadVariants});
    // This is the one kind here that sets addAnswersInSingleMode, and it names its table in
    // addAnswerTable along with it.
    SelectKinds::set(QStringLiteral("service"), {.title = QStringLiteral("لیست خدمات"),
                                                 .rowIcon = MyIcons::Kind::Badge,
                                                 .picturePrefix = Service::preImageName,
                                                 .addScreen = QStringLiteral("ActivityAddOrEditService"),
                                                 .addLabel = QStringLiteral("ثبت خدمت جدید"),
                                                 .addIcon = MyIcons::Kind::Add,
                                                 .addIdColumn = Service::ID,
                                                 .addAnswersInSingleMode = true,
                                                 .addAnswerTable = Service::TABLE,
                                                 .load = loadServices});
    SelectKinds::set(QStringLiteral("invoice_cost"), {.title = QStringLiteral("لیست هزینه فاکتور"),
                                                      .rowIcon = MyIcons::Kind::Add,
                                                      .picturePrefix = InvoiceCost::preImageName,
                                                      .addScreen = QStringLiteral("ActivityAddOrEditInvoiceCost"),
                                                      .addLabel = QStringLiteral("ثبت هزینه جدید"),
                                                      .addIcon = MyIcons::Kind::Add,
                                                      .addIdColumn = InvoiceCost::ID,
                                                      .load = loadInvoiceCosts});
}

} // namespace ProductSelectKinds
