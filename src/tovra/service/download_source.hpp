#pragma once
// Which downloads the chat page may start. A frame of another origin inside the page (an
// embed, an advertisement) must not write into the download directory. WebKit does not name
// the frame a download came from, so it is told by what the request carries: a blob: URL
// names the origin of the document that made it, and any other request names the document
// that asked for it in its Referer.
#include <string_view>

namespace tovra::service {

// Whether a download of `url` came from a document of `service_origin` ("https://host[:port]"),
// given the request's Referer (empty when it had none). A data: URL is made by the document
// that navigates to it, so it is judged by the Referer as well; no Referer is no proof.
[[nodiscard]] bool download_from_service(std::string_view service_origin, std::string_view url, std::string_view referer);

}  // namespace tovra::service
