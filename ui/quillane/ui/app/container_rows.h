#pragma once

namespace quillane {

class DIContainer;
class EngineContext;

// The screens' rows: the view models of the application root, the theme, the signed-in area
// the home page and the sidebar and its menu (factories) and the router's error-reporting observer (lazy: breadcrumbs in
// a window engine, the console's otherwise), and the quick command's.
void registerScreenRows(EngineContext& context, DIContainer& container);

}  // namespace quillane
