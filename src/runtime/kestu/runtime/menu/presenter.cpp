/*
 * Shows menu models as GTK menu bars and pop-up menus, and keeps the bars in step with their
 * models. A bar is recorded with its window, box, model and callback, so it can be built again
 * later without its caller. A change to a model reaches changed() through the hook set at the end,
 * and that queues an idle callback which rebuilds the recorded bars on the main loop. The window
 * and box pointers given to show_bar and popup carry a reference that these methods take over.
 */
#include "kestu/runtime/menu/presenter.hpp"

#include <gtk/gtk.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

#include "kestu/util/glib.hpp"
#include "kestu/runtime/menu/widgets.hpp"
#include "kestu/util/task/boundary.hpp"

namespace kestu::runtime {

namespace {

struct Bar {
  util::GObjectPtr<GtkWindow> window;
  util::GObjectPtr<GtkBox> box;
  GtkWidget* widget = nullptr;  // owned by the box
  util::GObjectPtr<GtkAccelGroup> keys;
  std::shared_ptr<menu::Item> menu;
  // Held jointly with the item closures, which last as long as their widgets do.
  std::shared_ptr<menu::Activate> activate;
};

class GtkPresenter final : public menu::Presenter {
 public:
  void show_bar(void* window, void* box, std::shared_ptr<menu::Item> model, menu::Activate activate) override {
    // Both references are adopted before any return, so the early exit below releases them too.
    auto w = util::GObjectPtr<GtkWindow>::adopt(static_cast<GtkWindow*>(window));
    auto b = util::GObjectPtr<GtkBox>::adopt(static_cast<GtkBox*>(box));
    remove_bar(window);
    // The old bar is already gone here, so a null box simply takes the window's bar away.
    if (!b) return;
    Bar bar{std::move(w), std::move(b), nullptr, util::GObjectPtr<GtkAccelGroup>::adopt(gtk_accel_group_new()),
            std::move(model), std::make_shared<menu::Activate>(std::move(activate))};
    // Shortcuts fire only through a group attached to the window; the same group serves later
    // rebuilds.
    gtk_window_add_accel_group(bar.window.get(), bar.keys.get());
    build(bar);
    // Forget the bar with its window, so a destroyed window is not rebuilt.
    g_signal_connect(bar.window.get(), "destroy", G_CALLBACK(+[](GtkWidget* destroyed, gpointer self) {
                       (void)util::guarded("menu bar of a destroyed window",
                                           [&] { static_cast<GtkPresenter*>(self)->forget(destroyed); });
                     }), this);
    bars_.push_back(std::move(bar));
  }

  void remove_bar(void* window) override {
    auto it = std::ranges::find_if(bars_, [&](const Bar& b) { return b.window.get() == window; });
    if (it == bars_.end()) return;
    if (it->widget) gtk_widget_destroy(it->widget);
    gtk_window_remove_accel_group(it->window.get(), it->keys.get());
    // Without this, showing a bar again would leave one more destroy handler on the window each
    // time.
    g_signal_handlers_disconnect_by_data(it->window.get(), this);
    bars_.erase(it);
  }

  void release(void* native) override {
    if (native) g_object_unref(native);
  }

  void popup(void* window, std::shared_ptr<menu::Item> model, std::optional<menu::PopupPosition> at,
             menu::Activate activate) override {
    auto w = util::GObjectPtr<GtkWindow>::adopt(static_cast<GtkWindow*>(window));
    GtkWidget* shell = gtk_menu_new();
    fill_menu_shell(GTK_MENU_SHELL(shell), *model, w.get(), std::make_shared<menu::Activate>(std::move(activate)),
                    nullptr);
    gtk_widget_show_all(shell);
    gtk_menu_attach_to_widget(GTK_MENU(shell), GTK_WIDGET(w.get()), nullptr);
    // The menu goes once it closes; the item's activation has been handled by then.
    g_signal_connect(shell, "deactivate", G_CALLBACK(+[](GtkMenuShell* s, gpointer) {
                       // The extra reference keeps the menu valid until the idle callback has run;
                       // GLib drops it with the source.
                       g_idle_add_full(G_PRIORITY_DEFAULT_IDLE, +[](gpointer m) -> gboolean {
                         gtk_widget_destroy(GTK_WIDGET(m));
                         return G_SOURCE_REMOVE;
                       }, g_object_ref(s), g_object_unref);
                     }), nullptr);
    GdkWindow* gdk = gtk_widget_get_window(GTK_WIDGET(w.get()));
    if (at && gdk) {
      // GTK places menus in logical pixels: at scale factor 2 a physical point 301, 140 becomes
      // 150, 70, the fraction cut off.
      const double scale = at->physical ? gtk_widget_get_scale_factor(GTK_WIDGET(w.get())) : 1.0;
      GdkRectangle rect{static_cast<int>(at->x / scale), static_cast<int>(at->y / scale), 1, 1};
      gtk_menu_popup_at_rect(GTK_MENU(shell), gdk, &rect, GDK_GRAVITY_NORTH_WEST, GDK_GRAVITY_NORTH_WEST, nullptr);
    } else {
      gtk_menu_popup_at_pointer(GTK_MENU(shell), nullptr);
    }
  }

  // Rebuilds every bar from its model; changes to the model may come from any thread, so the
  // rebuild is queued to the main loop once per burst of changes.
  void changed() {
    if (rebuild_queued_.exchange(true)) return;
    g_idle_add(+[](gpointer self) -> gboolean {
      auto* p = static_cast<GtkPresenter*>(self);
      // Cleared before rebuilding, so a change made meanwhile queues another pass instead of being
      // lost.
      p->rebuild_queued_ = false;
      (void)util::guarded("menu bar rebuild", [&] {
        for (auto& bar : p->bars_) p->build(bar);
      });
      return G_SOURCE_REMOVE;
    }, this);
  }

 private:
  void build(Bar& bar) {
    if (bar.widget) gtk_widget_destroy(bar.widget);
    bar.widget = gtk_menu_bar_new();
    fill_menu_shell(GTK_MENU_SHELL(bar.widget), *bar.menu, bar.window.get(), bar.activate, bar.keys.get());
    // Above the web view, which keeps the rest of the box.
    gtk_box_pack_start(bar.box.get(), bar.widget, FALSE, FALSE, 0);
    gtk_box_reorder_child(bar.box.get(), bar.widget, 0);
    gtk_widget_show_all(bar.widget);
  }

  void forget(GtkWidget* window) {
    std::erase_if(bars_, [&](const Bar& b) { return GTK_WIDGET(b.window.get()) == window; });
  }

  // Needs no lock against changed(), which touches only the atomic flag and leaves the list to the
  // main loop.
  std::vector<Bar> bars_;
  std::atomic<bool> rebuild_queued_{false};
};

}  // namespace

void install_menu_presenter() {
  // Lives as long as the process: idle callbacks and signal handlers point at it.
  static auto* presenter = new std::shared_ptr<GtkPresenter>(std::make_shared<GtkPresenter>());
  menu::set_presenter(*presenter);
  menu::set_change_hook([p = presenter->get()] { p->changed(); });
}

}  // namespace kestu::runtime
