#pragma once

// Records of the menu, hot-key, status-item, keyboard-map and screen channels.
// Each record converts only through the record mapping (to_value / from_value); the names in
// the descriptions are the keys on the wire and the texts of reading errors.

#include "host/panecraft/shell/window_records.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace panecraft {

struct HotKeyHandle {
    std::int64_t value = 0;
    bool operator==(const HotKeyHandle&) const = default;
};

struct StatusItemHandle {
    std::int64_t value = 0;
    bool operator==(const StatusItemHandle&) const = default;
};

enum class MenuItemRole { About, Hide, HideOtherApplications, ShowAll, QuitApplication, MinimizeWindow, ZoomWindow, BringAllToFront };

enum class CheckStatus { None, CheckOn, CheckOff, RadioOn, RadioOff };

enum class MenuRole { Window, Services };

enum class StatusItemActionType { LeftMouseDown, LeftMouseUp, RightMouseDown, RightMouseUp };

struct Accelerator {
    std::string label{};
    bool alt{};
    bool shift{};
    bool meta{};
    bool control{};

    bool operator==(const Accelerator&) const = default;
};

struct MenuItem {
    std::int64_t id{};
    std::string title{};
    bool enabled{};
    bool separator{};
    CheckStatus check_status{};
    std::optional<MenuItemRole> role{};
    std::optional<MenuHandle> submenu{};
    std::optional<Accelerator> accelerator{};

    // Items are the same item when their ids match; the menu update pairs items this way.
    bool operator==(const MenuItem& other) const { return id == other.id; }
};

struct Menu {
    std::optional<MenuRole> role{};
    std::vector<MenuItem> items{};

    bool operator==(const Menu&) const = default;
};

struct MenuCreateRequest {
    std::optional<MenuHandle> handle{};
    Menu menu{};

    bool operator==(const MenuCreateRequest&) const = default;
};

struct MenuDestroyRequest {
    MenuHandle handle{};

    bool operator==(const MenuDestroyRequest&) const = default;
};

struct SetMenuRequest {
    std::optional<MenuHandle> handle{};

    bool operator==(const SetMenuRequest&) const = default;
};

struct MenuAction {
    MenuHandle handle{};
    std::int64_t id{};

    bool operator==(const MenuAction&) const = default;
};

struct MenuOpen {
    MenuHandle handle{};

    bool operator==(const MenuOpen&) const = default;
};

struct HotKeyCreateRequest {
    Accelerator accelerator{};
    std::int64_t platform_key{};

    bool operator==(const HotKeyCreateRequest&) const = default;
};

struct HotKeyDestroyRequest {
    HotKeyHandle handle{};

    bool operator==(const HotKeyDestroyRequest&) const = default;
};

struct HotKeyPressed {
    HotKeyHandle handle{};

    bool operator==(const HotKeyPressed&) const = default;
};

struct Key {
    std::int64_t platform{};
    std::int64_t physical{};
    std::optional<std::int64_t> logical{};
    std::optional<std::int64_t> logical_shift{};
    std::optional<std::int64_t> logical_alt{};
    std::optional<std::int64_t> logical_alt_shift{};
    std::optional<std::int64_t> logical_meta{};

    bool operator==(const Key&) const = default;
};

struct KeyboardMap {
    std::vector<Key> keys{};

    bool operator==(const KeyboardMap&) const = default;
};

struct Screen {
    std::int64_t id{};
    Rect frame{};
    Rect work_area{};
    double scaling_factor{};

    bool operator==(const Screen&) const = default;
};

struct StatusItemCreateRequest {

    bool operator==(const StatusItemCreateRequest&) const = default;
};

struct StatusItemDestroyRequest {
    StatusItemHandle handle{};

    bool operator==(const StatusItemDestroyRequest&) const = default;
};

struct StatusItemGetGeometryRequest {
    StatusItemHandle handle{};

    bool operator==(const StatusItemGetGeometryRequest&) const = default;
};

struct StatusItemGetScreenIdRequest {
    StatusItemHandle handle{};

    bool operator==(const StatusItemGetScreenIdRequest&) const = default;
};

struct StatusItemSetImageRequest {
    StatusItemHandle handle{};
    std::vector<ImageData> image{};

    bool operator==(const StatusItemSetImageRequest&) const = default;
};

struct StatusItemSetHintRequest {
    StatusItemHandle handle{};
    std::string hint{};

    bool operator==(const StatusItemSetHintRequest&) const = default;
};

struct StatusItemSetHighlightedRequest {
    StatusItemHandle handle{};
    bool highlighted{};

    bool operator==(const StatusItemSetHighlightedRequest&) const = default;
};

struct StatusItemShowMenuRequest {
    StatusItemHandle handle{};
    MenuHandle menu{};
    Point offset{};

    bool operator==(const StatusItemShowMenuRequest&) const = default;
};

struct StatusItemAction {
    StatusItemHandle handle{};
    StatusItemActionType action{};
    Point position{};

    bool operator==(const StatusItemAction&) const = default;
};

template <>
struct TupleRecord<HotKeyHandle> {
    static constexpr const char* name = "HotKeyHandle";
    static constexpr auto member = &HotKeyHandle::value;
};

template <>
struct TupleRecord<StatusItemHandle> {
    static constexpr const char* name = "StatusItemHandle";
    static constexpr auto member = &StatusItemHandle::value;
};

template <>
struct EnumNames<MenuItemRole> {
    static constexpr const char* name = "MenuItemRole";
    static constexpr std::array<const char*, 8> names = {"about", "hide", "hideOtherApplications", "showAll", "quitApplication", "minimizeWindow", "zoomWindow", "bringAllToFront"};
};

template <>
struct EnumNames<CheckStatus> {
    static constexpr const char* name = "CheckStatus";
    static constexpr std::array<const char*, 5> names = {"none", "checkOn", "checkOff", "radioOn", "radioOff"};
};

template <>
struct EnumNames<MenuRole> {
    static constexpr const char* name = "MenuRole";
    static constexpr std::array<const char*, 2> names = {"window", "services"};
};

template <>
struct EnumNames<StatusItemActionType> {
    static constexpr const char* name = "StatusItemActionType";
    static constexpr std::array<const char*, 4> names = {"leftMouseDown", "leftMouseUp", "rightMouseDown", "rightMouseUp"};
};

template <>
struct Record<Accelerator> {
    static constexpr const char* name = "Accelerator";
    static constexpr auto fields = std::make_tuple(field("label", &Accelerator::label),
                                                   field("alt", &Accelerator::alt),
                                                   field("shift", &Accelerator::shift),
                                                   field("meta", &Accelerator::meta),
                                                   field("control", &Accelerator::control));
};

template <>
struct Record<MenuItem> {
    static constexpr const char* name = "MenuItem";
    static constexpr auto fields = std::make_tuple(field("id", &MenuItem::id),
                                                   field("title", &MenuItem::title),
                                                   field("enabled", &MenuItem::enabled),
                                                   field("separator", &MenuItem::separator),
                                                   field("checkStatus", &MenuItem::check_status),
                                                   field("role", &MenuItem::role),
                                                   field("submenu", &MenuItem::submenu),
                                                   field("accelerator", &MenuItem::accelerator));
};

template <>
struct Record<Menu> {
    static constexpr const char* name = "Menu";
    static constexpr auto fields = std::make_tuple(field("role", &Menu::role),
                                                   field("items", &Menu::items));
};

template <>
struct Record<MenuCreateRequest> {
    static constexpr const char* name = "MenuCreateRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &MenuCreateRequest::handle),
                                                   field("menu", &MenuCreateRequest::menu));
};

template <>
struct Record<MenuDestroyRequest> {
    static constexpr const char* name = "MenuDestroyRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &MenuDestroyRequest::handle));
};

template <>
struct Record<SetMenuRequest> {
    static constexpr const char* name = "SetMenuRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &SetMenuRequest::handle));
};

template <>
struct Record<MenuAction> {
    static constexpr const char* name = "MenuAction";
    static constexpr auto fields = std::make_tuple(field("handle", &MenuAction::handle),
                                                   field("id", &MenuAction::id));
};

template <>
struct Record<MenuOpen> {
    static constexpr const char* name = "MenuOpen";
    static constexpr auto fields = std::make_tuple(field("handle", &MenuOpen::handle));
};

template <>
struct Record<HotKeyCreateRequest> {
    static constexpr const char* name = "HotKeyCreateRequest";
    static constexpr auto fields = std::make_tuple(field("accelerator", &HotKeyCreateRequest::accelerator),
                                                   field("platformKey", &HotKeyCreateRequest::platform_key));
};

template <>
struct Record<HotKeyDestroyRequest> {
    static constexpr const char* name = "HotKeyDestroyRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &HotKeyDestroyRequest::handle));
};

template <>
struct Record<HotKeyPressed> {
    static constexpr const char* name = "HotKeyPressed";
    static constexpr auto fields = std::make_tuple(field("handle", &HotKeyPressed::handle));
};

template <>
struct Record<Key> {
    static constexpr const char* name = "Key";
    static constexpr auto fields = std::make_tuple(field("platform", &Key::platform),
                                                   field("physical", &Key::physical),
                                                   field("logical", &Key::logical),
                                                   field("logicalShift", &Key::logical_shift),
                                                   field("logicalAlt", &Key::logical_alt),
                                                   field("logicalAltShift", &Key::logical_alt_shift),
                                                   field("logicalMeta", &Key::logical_meta));
};

template <>
struct Record<KeyboardMap> {
    static constexpr const char* name = "KeyboardMap";
    static constexpr auto fields = std::make_tuple(field("keys", &KeyboardMap::keys));
};

template <>
struct Record<Screen> {
    static constexpr const char* name = "Screen";
    static constexpr auto fields = std::make_tuple(field("id", &Screen::id),
                                                   field("frame", &Screen::frame),
                                                   field("workArea", &Screen::work_area),
                                                   field("scalingFactor", &Screen::scaling_factor));
};

template <>
struct Record<StatusItemCreateRequest> {
    static constexpr const char* name = "StatusItemCreateRequest";
    static constexpr auto fields = std::make_tuple();
};

template <>
struct Record<StatusItemDestroyRequest> {
    static constexpr const char* name = "StatusItemDestroyRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemDestroyRequest::handle));
};

template <>
struct Record<StatusItemGetGeometryRequest> {
    static constexpr const char* name = "StatusItemGetGeometryRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemGetGeometryRequest::handle));
};

template <>
struct Record<StatusItemGetScreenIdRequest> {
    static constexpr const char* name = "StatusItemGetScreenIdRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemGetScreenIdRequest::handle));
};

template <>
struct Record<StatusItemSetImageRequest> {
    static constexpr const char* name = "StatusItemSetImageRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemSetImageRequest::handle),
                                                   field("image", &StatusItemSetImageRequest::image));
};

template <>
struct Record<StatusItemSetHintRequest> {
    static constexpr const char* name = "StatusItemSetHintRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemSetHintRequest::handle),
                                                   field("hint", &StatusItemSetHintRequest::hint));
};

template <>
struct Record<StatusItemSetHighlightedRequest> {
    static constexpr const char* name = "StatusItemSetHighlightedRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemSetHighlightedRequest::handle),
                                                   field("highlighted", &StatusItemSetHighlightedRequest::highlighted));
};

template <>
struct Record<StatusItemShowMenuRequest> {
    static constexpr const char* name = "StatusItemShowMenuRequest";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemShowMenuRequest::handle),
                                                   field("menu", &StatusItemShowMenuRequest::menu),
                                                   field("offset", &StatusItemShowMenuRequest::offset));
};

template <>
struct Record<StatusItemAction> {
    static constexpr const char* name = "StatusItemAction";
    static constexpr auto fields = std::make_tuple(field("handle", &StatusItemAction::handle),
                                                   field("action", &StatusItemAction::action),
                                                   field("position", &StatusItemAction::position));
};

}  // namespace panecraft
