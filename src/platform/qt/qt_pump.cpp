#include "platform/qt/qt_services.h"
