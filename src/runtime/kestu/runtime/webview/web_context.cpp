/*
 * Keeps one WebKit context per key of data directory and incognito flag, and lends it to the web
 * views that ask with that key. Acquiring finds or builds the entry, notes the label and runs the
 * caller's scheme registration under a single lock. Releasing removes only the label, so a later
 * acquire with an equal key gets the same context back.
 */
#include "kestu/runtime/webview/web_context.hpp"

#include <cstdlib>
#include <cstring>

namespace kestu::runtime {

bool automation_requested() {
  const char* v = std::getenv("KESTU_WEBVIEW_AUTOMATION");
  return v && std::strcmp(v, "true") == 0;
}

namespace {

WebKitWebContext* new_context(const WebContextStore::Key& key) {
  // Incognito wins over a data directory, which is then not used for storage. It still counts in
  // the key, so two incognito keys with different directories get separate contexts.
  if (key.incognito) return webkit_web_context_new_ephemeral();
  const auto data = util::GObjectPtr<WebKitWebsiteDataManager>::adopt(
      key.data_directory ? webkit_website_data_manager_new("base-data-directory", key.data_directory->c_str(),
                                                           "base-cache-directory", key.data_directory->c_str(), nullptr)
                         : webkit_website_data_manager_new(nullptr));
  // WebKit keeps cookies in memory only unless told where to keep them: without this, a
  // site's session ended with the process although its local storage stayed.
  if (key.data_directory) {
    const util::GCharPtr file(g_build_filename(key.data_directory->c_str(), "cookies.sqlite", nullptr));
    webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data.get()), file.get(),
                                                 WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  }
  return webkit_web_context_new_with_website_data_manager(data.get());
}

}  // namespace

WebContextStore::Acquired WebContextStore::acquire(
    const Key& key, const std::string& label,
    const std::function<void(WebKitWebContext*, std::set<std::string>&, bool, bool)>& register_schemes) {
  std::lock_guard lock(mutex_);
  auto it = contexts_.find(key);
  const bool created = it == contexts_.end();
  if (created) {
    Entry entry;
    // Tested before the new entry is inserted; as entries are never erased, only the first context
    // can pass. With the variable set to "true", the first key gets automation and a second key
    // does not.
    entry.automation = contexts_.empty() && automation_requested();
    entry.context = util::GObjectPtr<WebKitWebContext>::adopt(new_context(key));
    if (entry.automation) webkit_web_context_set_automation_allowed(entry.context.get(), TRUE);
    it = contexts_.emplace(key, std::move(entry)).first;
  }
  it->second.referenced_by_webviews.insert(label);
  // Runs on every acquire, not just the creating one; the set lives in the entry, so the callback
  // can tell what earlier calls registered. It must not call back into this store: the mutex is
  // not recursive.
  register_schemes(it->second.context.get(), it->second.registered_custom_protocols, created, it->second.automation);
  return {it->second.context.get(), it->second.automation};
}

void WebContextStore::release(const Key& key, const std::string& label) {
  std::lock_guard lock(mutex_);
  // The context itself stays for the life of the process.
  if (auto it = contexts_.find(key); it != contexts_.end()) it->second.referenced_by_webviews.erase(label);
}

std::size_t WebContextStore::size() const {
  std::lock_guard lock(mutex_);
  return contexts_.size();
}

std::set<std::string> WebContextStore::users(const Key& key) const {
  std::lock_guard lock(mutex_);
  auto it = contexts_.find(key);
  // Returns a copy, which stays valid once the lock is released.
  return it == contexts_.end() ? std::set<std::string>{} : it->second.referenced_by_webviews;
}

}  // namespace kestu::runtime
