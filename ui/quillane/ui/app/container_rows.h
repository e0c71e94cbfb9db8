#pragma once

namespace quillane {

class DIContainer;

// The screens' rows: the view models of the application root, the theme, the signed-in area
// and the home page (factories) and the router's error-reporting observer (lazy: breadcrumbs in
// a window engine, the console's otherwise).
void registerScreenRows(DIContainer& container);

}  // namespace quillane
