#pragma once
// Names the application layer passes around before their full definitions are needed.
namespace kestu {
class AppHandle;
class AppManager;
class App;
class Window;
class Webview;
class Invoke;
struct PageLoadPayload;
namespace menu {
class Item;
}
}  // namespace kestu
