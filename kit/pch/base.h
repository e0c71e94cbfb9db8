// The precompiled header every target reuses (cmake/QuillaneHelpers.cmake): the Qt and standard
// headers most translation units include, QCoro's task and the core of kit/async, which nearly
// every library and test of the project includes. It holds kit/ headers only, so that a kit/
// target may reuse it as well as any target above kit/.
#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <qcoro/qcorotask.h>

#include "kit/async/clock.h"
#include "kit/async/completer.h"
#include "kit/async/detached.h"
#include "kit/async/exception.h"
#include "kit/async/stream.h"
#include "kit/async/subscription.h"
