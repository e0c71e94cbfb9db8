#include "ui/panecraft/window_records.h"

#include "kit/async/exception.h"
#include "kit/codec/map_member.h"
#include "kit/engine/platform_exception.h"

#include <algorithm>

namespace panecraft::client {

namespace {

[[noreturn]] void invalid(const char* what) {
    throw kit::PlatformException("format", std::string("Invalid ") + what);
}

double number(const Value& v, const char* what) {
    if (const auto* d = v.as_f64()) return *d;
    if (const auto* i = v.as_i64()) return double(*i);
    invalid(what);
}

std::optional<QPointF> offsetOf(const Value* v) {
    if (!v || v->is_null()) return std::nullopt;
    const Value* x = map_member(*v, "x");
    const Value* y = map_member(*v, "y");
    if (!x || !y) invalid("offset");
    return QPointF(number(*x, "offset"), number(*y, "offset"));
}

std::optional<QSizeF> sizeOf(const Value* v) {
    if (!v || v->is_null()) return std::nullopt;
    const Value* w = map_member(*v, "width");
    const Value* h = map_member(*v, "height");
    if (!w || !h) invalid("size");
    return QSizeF(number(*w, "size"), number(*h, "size"));
}

Value optionalOffset(const std::optional<QPointF>& p) { return p ? offsetValue(*p) : Value(); }
Value optionalSize(const std::optional<QSizeF>& s) { return s ? sizeValue(*s) : Value(); }

}  // namespace

Value offsetValue(const QPointF& p) { return ValueMap{{"x", p.x()}, {"y", p.y()}}; }
Value sizeValue(const QSizeF& s) { return ValueMap{{"width", s.width()}, {"height", s.height()}}; }

Value Geometry::toValue() const {
    return ValueMap{{"frameOrigin", optionalOffset(frameOrigin)},       {"frameSize", optionalSize(frameSize)},
                    {"contentOrigin", optionalOffset(contentOrigin)},   {"contentSize", optionalSize(contentSize)},
                    {"minFrameSize", optionalSize(minFrameSize)},       {"maxFrameSize", optionalSize(maxFrameSize)},
                    {"minContentSize", optionalSize(minContentSize)},   {"maxContentSize", optionalSize(maxContentSize)}};
}

Geometry Geometry::fromValue(const Value& value) {
    if (!value.as_map()) invalid("geometry");
    return Geometry{offsetOf(map_member(value, "frameOrigin")),   sizeOf(map_member(value, "frameSize")),
                    offsetOf(map_member(value, "contentOrigin")), sizeOf(map_member(value, "contentSize")),
                    sizeOf(map_member(value, "minFrameSize")),    sizeOf(map_member(value, "maxFrameSize")),
                    sizeOf(map_member(value, "minContentSize")),  sizeOf(map_member(value, "maxContentSize"))};
}

GeometryFlags GeometryFlags::fromValue(const Value& value) {
    auto flag = [&](const char* key) {
        const Value* v = map_member(value, key);
        if (!v || !v->as_bool()) invalid("geometry flags");
        return *v->as_bool();
    };
    return GeometryFlags{flag("frameOrigin"),  flag("frameSize"),    flag("contentOrigin"),  flag("contentSize"),
                         flag("minFrameSize"), flag("maxFrameSize"), flag("minContentSize"), flag("maxContentSize")};
}

BoolTransition boolTransitionFromText(const QString& text) {
    const QString t = text.toLower();
    if (t == QLatin1String("notoyes")) return BoolTransition::noToYes;
    if (t == QLatin1String("yes")) return BoolTransition::yes;
    if (t == QLatin1String("yestono")) return BoolTransition::yesToNo;
    return BoolTransition::no;
}

WindowStateFlags WindowStateFlags::fromValue(const Value& value) {
    auto transition = [&](const char* key) {
        const Value* v = map_member(value, key);
        return v && v->as_string() ? boolTransitionFromText(QString::fromStdString(*v->as_string())) : BoolTransition::no;
    };
    const Value* active = map_member(value, "active");
    return WindowStateFlags{transition("maximized"), transition("minimized"), transition("fullScreen"),
                            active && active->as_bool() && *active->as_bool()};
}

Value WindowStyle::toValue() const {
    return ValueMap{{"frame", frame.toStdString()},
                    {"canResize", canResize},
                    {"canClose", canClose},
                    {"canMinimize", canMinimize},
                    {"canMaximize", canMaximize},
                    {"canFullScreen", canFullScreen},
                    {"alwaysOnTop", alwaysOnTop},
                    {"alwaysOnTopLevel", alwaysOnTopLevel ? Value(*alwaysOnTopLevel) : Value()},
                    {"trafficLightOffset", optionalOffset(trafficLightOffset)}};
}

Value WindowCollectionBehavior::toValue() const {
    return ValueMap{{"canJoinAllSpaces", canJoinAllSpaces},       {"moveToActiveSpace", moveToActiveSpace},
                    {"managed", managed},                         {"transient", transient},
                    {"stationary", stationary},                   {"participatesInCycle", participatesInCycle},
                    {"ignoresCycle", ignoresCycle},               {"fullScreenPrimary", fullScreenPrimary},
                    {"fullScreenAuxiliary", fullScreenAuxiliary}, {"fullScreenNone", fullScreenNone},
                    {"allowsTiling", allowsTiling},               {"disallowsTiling", disallowsTiling}};
}

}  // namespace panecraft::client
