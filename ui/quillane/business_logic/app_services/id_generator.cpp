#include "ui/quillane/business_logic/app_services/id_generator.h"

#include <QUuid>

namespace quillane {

QString IdGenerator::newUuidV4() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }

}  // namespace quillane
