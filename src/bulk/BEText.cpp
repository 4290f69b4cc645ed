#include "bulk/BEText.h"

QString BEText::kvCount(int n) { return QString::number(n) + QStringLiteral(" مشخصه"); }

QString BEText::kvPasted(int n) { return QString::number(n) + QStringLiteral(" مشخصه اضافه شد"); }
