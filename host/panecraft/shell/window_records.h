#pragma once

// Records of the window channels: creation, geometry, style, state, popup menus, drag and drop.
// Each record converts only through the record mapping (to_value / from_value); the names in
// the descriptions are the keys on the wire and the texts of reading errors.

#include "kit/codec/record.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace panecraft {

struct WindowHandle {
    std::int64_t value = 0;
    bool operator==(const WindowHandle&) const = default;
};

struct MenuHandle {
    std::int64_t value = 0;
    bool operator==(const MenuHandle&) const = default;
};

enum class GeometryPreference { PreferFrame, PreferContent };

enum class WindowFrame { Regular, NoTitle, NoFrame };

enum class BoolTransition { No, NoToYes, Yes, YesToNo };

enum class DragEffect { None, Copy, Link, Move };

struct Point {
    double x{};
    double y{};

    bool operator==(const Point&) const = default;
};

struct Size {
    double width{};
    double height{};

    bool operator==(const Size&) const = default;
};

struct Rect {
    double x{};
    double y{};
    double width{};
    double height{};

    bool operator==(const Rect&) const = default;
};

struct WindowCreateRequest {
    WindowHandle parent{};
    Value init_data{};

    bool operator==(const WindowCreateRequest&) const = default;
};

struct WindowCreateResponse {
    WindowHandle window_handle{};

    bool operator==(const WindowCreateResponse&) const = default;
};

struct WindowGeometry {
    std::optional<Point> frame_origin{};
    std::optional<Size> frame_size{};
    std::optional<Point> content_origin{};
    std::optional<Size> content_size{};
    std::optional<Size> min_frame_size{};
    std::optional<Size> max_frame_size{};
    std::optional<Size> min_content_size{};
    std::optional<Size> max_content_size{};

    bool operator==(const WindowGeometry&) const = default;
};

struct WindowGeometryRequest {
    WindowGeometry geometry{};
    GeometryPreference preference{};

    bool operator==(const WindowGeometryRequest&) const = default;
};

struct WindowGeometryFlags {
    bool frame_origin{};
    bool frame_size{};
    bool content_origin{};
    bool content_size{};
    bool min_frame_size{};
    bool max_frame_size{};
    bool min_content_size{};
    bool max_content_size{};

    bool operator==(const WindowGeometryFlags&) const = default;
};

struct WindowStyle {
    WindowFrame frame{};
    bool can_resize{};
    bool can_close{};
    bool can_minimize{};
    bool can_maximize{};
    bool can_full_screen{};
    bool always_on_top{};
    std::optional<std::int64_t> always_on_top_level{};
    std::optional<Point> traffic_light_offset{};

    bool operator==(const WindowStyle&) const = default;
};

struct WindowCollectionBehavior {
    bool can_join_all_spaces{};
    bool move_to_active_space{};
    bool managed{};
    bool transient{};
    bool stationary{};
    bool participates_in_cycle{};
    bool ignores_cycle{};
    bool full_screen_primary{};
    bool full_screen_auxiliary{};
    bool full_screen_none{};
    bool allows_tiling{};
    bool disallows_tiling{};

    // The union of the collection-behaviour option bits of the flags that are set.
    std::uint64_t bits() const;
    bool operator==(const WindowCollectionBehavior&) const = default;
};

struct WindowStateFlags {
    BoolTransition maximized{};
    BoolTransition minimized{};
    BoolTransition full_screen{};
    bool active{};

    bool operator==(const WindowStateFlags&) const = default;
};

struct WindowActivateRequest {
    bool activate_application{};

    bool operator==(const WindowActivateRequest&) const = default;
};

struct WindowDeactivateRequest {
    bool deactivate_application{};

    bool operator==(const WindowDeactivateRequest&) const = default;
};

struct PopupMenuRequest {
    MenuHandle handle{};
    Point position{};
    std::optional<Rect> tracking_rect{};
    std::optional<Rect> item_rect{};
    bool preselect_first{};

    bool operator==(const PopupMenuRequest&) const = default;
};

struct PopupMenuResponse {
    bool item_selected{};

    bool operator==(const PopupMenuResponse&) const = default;
};

struct HidePopupMenuRequest {
    MenuHandle handle{};

    bool operator==(const HidePopupMenuRequest&) const = default;
};

struct DragData {
    ValueMap properties{};

    bool operator==(const DragData&) const = default;
};

struct DraggingInfo {
    Point location{};
    DragData data{};
    std::vector<DragEffect> allowed_effects{};

    bool operator==(const DraggingInfo&) const = default;
};

struct DragResult {
    DragEffect effect{};

    bool operator==(const DragResult&) const = default;
};

struct ImageData {
    std::int32_t width{};
    std::int32_t height{};
    std::int32_t bytes_per_row{};
    Bytes data{};

    bool operator==(const ImageData&) const = default;
};

struct DragRequest {
    ImageData image{};
    Rect rect{};
    std::vector<DragEffect> allowed_effects{};
    DragData data{};

    bool operator==(const DragRequest&) const = default;
};

template <>
struct TupleRecord<WindowHandle> {
    static constexpr const char* name = "WindowHandle";
    static constexpr auto member = &WindowHandle::value;
};

template <>
struct TupleRecord<MenuHandle> {
    static constexpr const char* name = "MenuHandle";
    static constexpr auto member = &MenuHandle::value;
};

template <>
struct EnumNames<GeometryPreference> {
    static constexpr const char* name = "GeometryPreference";
    static constexpr std::array<const char*, 2> names = {"preferFrame", "preferContent"};
};

template <>
struct EnumNames<WindowFrame> {
    static constexpr const char* name = "WindowFrame";
    static constexpr std::array<const char*, 3> names = {"regular", "noTitle", "noFrame"};
};

template <>
struct EnumNames<BoolTransition> {
    static constexpr const char* name = "BoolTransition";
    static constexpr std::array<const char*, 4> names = {"No", "NoToYes", "Yes", "YesToNo"};
};

template <>
struct EnumNames<DragEffect> {
    static constexpr const char* name = "DragEffect";
    static constexpr std::array<const char*, 4> names = {"None", "Copy", "Link", "Move"};
};

template <>
struct Record<Point> {
    static constexpr const char* name = "_Point";
    static constexpr auto fields = std::make_tuple(field("x", &Point::x),
                                                   field("y", &Point::y));
};

template <>
struct Record<Size> {
    static constexpr const char* name = "_Size";
    static constexpr auto fields = std::make_tuple(field("width", &Size::width),
                                                   field("height", &Size::height));
};

template <>
struct Record<Rect> {
    static constexpr const char* name = "_Rect";
    static constexpr auto fields = std::make_tuple(field("x", &Rect::x),
                                                   field("y", &Rect::y),
                                                   field("width", &Rect::width),
                                                   field("height", &Rect::height));
};

template <>
struct Record<WindowCreateRequest> {
    static constexpr const char* name = "WindowCreateRequest";
    static constexpr auto fields = std::make_tuple(field("parent", &WindowCreateRequest::parent),
                                                   field("initData", &WindowCreateRequest::init_data));
};

template <>
struct Record<WindowCreateResponse> {
    static constexpr const char* name = "WindowCreateResponse";
    static constexpr auto fields = std::make_tuple(field("windowHandle", &WindowCreateResponse::window_handle));
};

template <>
struct Record<WindowGeometry> {
    static constexpr const char* name = "WindowGeometry";
    static constexpr auto fields = std::make_tuple(field("frameOrigin", &WindowGeometry::frame_origin),
                                                   field("frameSize", &WindowGeometry::frame_size),
                                                   field("contentOrigin", &WindowGeometry::content_origin),
                                                   field("contentSize", &WindowGeometry::content_size),
                                                   field("minFrameSize", &WindowGeometry::min_frame_size),
                                                   field("maxFrameSize", &WindowGeometry::max_frame_size),
                                                   field("minContentSize", &WindowGeometry::min_content_size),
                                                   field("maxContentSize", &WindowGeometry::max_content_size));
};

template <>
struct Record<WindowGeometryRequest> {
    static constexpr const char* name = "WindowGeometryRequest";
    static constexpr auto fields = std::make_tuple(field("geometry", &WindowGeometryRequest::geometry),
                                                   field("preference", &WindowGeometryRequest::preference));
};

template <>
struct Record<WindowGeometryFlags> {
    static constexpr const char* name = "WindowGeometryFlags";
    static constexpr auto fields = std::make_tuple(field("frameOrigin", &WindowGeometryFlags::frame_origin),
                                                   field("frameSize", &WindowGeometryFlags::frame_size),
                                                   field("contentOrigin", &WindowGeometryFlags::content_origin),
                                                   field("contentSize", &WindowGeometryFlags::content_size),
                                                   field("minFrameSize", &WindowGeometryFlags::min_frame_size),
                                                   field("maxFrameSize", &WindowGeometryFlags::max_frame_size),
                                                   field("minContentSize", &WindowGeometryFlags::min_content_size),
                                                   field("maxContentSize", &WindowGeometryFlags::max_content_size));
};

template <>
struct Record<WindowStyle> {
    static constexpr const char* name = "WindowStyle";
    static constexpr auto fields = std::make_tuple(field("frame", &WindowStyle::frame),
                                                   field("canResize", &WindowStyle::can_resize),
                                                   field("canClose", &WindowStyle::can_close),
                                                   field("canMinimize", &WindowStyle::can_minimize),
                                                   field("canMaximize", &WindowStyle::can_maximize),
                                                   field("canFullScreen", &WindowStyle::can_full_screen),
                                                   field("alwaysOnTop", &WindowStyle::always_on_top),
                                                   field("alwaysOnTopLevel", &WindowStyle::always_on_top_level),
                                                   field("trafficLightOffset", &WindowStyle::traffic_light_offset));
};

template <>
struct Record<WindowCollectionBehavior> {
    static constexpr const char* name = "WindowCollectionBehavior";
    static constexpr auto fields = std::make_tuple(field("canJoinAllSpaces", &WindowCollectionBehavior::can_join_all_spaces),
                                                   field("moveToActiveSpace", &WindowCollectionBehavior::move_to_active_space),
                                                   field("managed", &WindowCollectionBehavior::managed),
                                                   field("transient", &WindowCollectionBehavior::transient),
                                                   field("stationary", &WindowCollectionBehavior::stationary),
                                                   field("participatesInCycle", &WindowCollectionBehavior::participates_in_cycle),
                                                   field("ignoresCycle", &WindowCollectionBehavior::ignores_cycle),
                                                   field("fullScreenPrimary", &WindowCollectionBehavior::full_screen_primary),
                                                   field("fullScreenAuxiliary", &WindowCollectionBehavior::full_screen_auxiliary),
                                                   field("fullScreenNone", &WindowCollectionBehavior::full_screen_none),
                                                   field("allowsTiling", &WindowCollectionBehavior::allows_tiling),
                                                   field("disallowsTiling", &WindowCollectionBehavior::disallows_tiling));
};

template <>
struct Record<WindowStateFlags> {
    static constexpr const char* name = "WindowStateFlags";
    static constexpr auto fields = std::make_tuple(field("maximized", &WindowStateFlags::maximized),
                                                   field("minimized", &WindowStateFlags::minimized),
                                                   field("fullScreen", &WindowStateFlags::full_screen),
                                                   field("active", &WindowStateFlags::active));
};

template <>
struct Record<WindowActivateRequest> {
    static constexpr const char* name = "WindowActivateRequest";
    static constexpr auto fields = std::make_tuple(field("activateApplication", &WindowActivateRequest::activate_application));
};

template <>
struct Record<WindowDeactivateRequest> {
    static constexpr const char* name = "WindowDeactivateRequest";
    static constexpr auto fields = std::make_tuple(field("deactivateApplication", &WindowDeactivateRequest::deactivate_application));
};

template <>
struct Record<PopupMenuRequest> {
    static constexpr const char* name = "PopupMenuRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &PopupMenuRequest::handle),
                                                   field("position", &PopupMenuRequest::position),
                                                   field("trackingRect", &PopupMenuRequest::tracking_rect),
                                                   field("itemRect", &PopupMenuRequest::item_rect),
                                                   field("preselectFirst", &PopupMenuRequest::preselect_first));
};

template <>
struct Record<PopupMenuResponse> {
    static constexpr const char* name = "PopupMenuResponse";
    static constexpr auto fields = std::make_tuple(field("itemSelected", &PopupMenuResponse::item_selected));
};

template <>
struct Record<HidePopupMenuRequest> {
    static constexpr const char* name = "HidePopupMenuRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &HidePopupMenuRequest::handle));
};

template <>
struct Record<DragData> {
    static constexpr const char* name = "DragData";
    static constexpr auto fields = std::make_tuple(field("properties", &DragData::properties));
};

template <>
struct Record<DraggingInfo> {
    static constexpr const char* name = "DraggingInfo";
    static constexpr auto fields = std::make_tuple(field("location", &DraggingInfo::location),
                                                   field("data", &DraggingInfo::data),
                                                   field("allowedEffects", &DraggingInfo::allowed_effects));
};

template <>
struct Record<DragResult> {
    static constexpr const char* name = "DragResult";
    static constexpr auto fields = std::make_tuple(field("effect", &DragResult::effect));
};

template <>
struct Record<ImageData> {
    static constexpr const char* name = "ImageData";
    static constexpr auto fields = std::make_tuple(field("width", &ImageData::width),
                                                   field("height", &ImageData::height),
                                                   field("bytesPerRow", &ImageData::bytes_per_row),
                                                   field("data", &ImageData::data));
};

template <>
struct Record<DragRequest> {
    static constexpr const char* name = "DragRequest";
    static constexpr auto fields = std::make_tuple(field("image", &DragRequest::image),
                                                   field("rect", &DragRequest::rect),
                                                   field("allowedEffects", &DragRequest::allowed_effects),
                                                   field("data", &DragRequest::data));
};

}  // namespace panecraft
