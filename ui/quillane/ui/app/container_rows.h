#pragma once

namespace quillane {

class DIContainer;

// The screens' rows: the view models of the application root, the theme, the signed-in area
// the home page and the sidebar and its menu (factories) and the router's error-reporting observer (lazy: breadcrumbs in
// a window engine, the console's otherwise).
void registerScreenRows(DIContainer& container);

}  // namespace quillane
