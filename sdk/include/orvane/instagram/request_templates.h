#pragma once
// The three kinds of request of the service's web client, with its header
// sets in its order: a page GET, an XMLHttpRequest GET and an
// XMLHttpRequest form POST. The URL and the form body are taken as given
// (the caller encodes them); the request carries a copy of the cookies.
//
//     auto request = prepareAjaxPostRequest(url, cookies, referer, "a=1&b=2");
//     // X-CSRFtoken (when cookies hold "csrftoken"), Accept-Language,
//     // X-Instagram-Ajax, X-Requested-With, Accept, Content-Type, Pragma,
//     // Cache-Control, Referer (when not empty)

#include "orvane/http/http_records.h"

#include <string>

namespace orvane::instagram {

orvane::http::HttpSimpleRequest prepareSimpleGetPageRequest(const std::string& url,
                                                            const orvane::http::HttpCookies& cookies,
                                                            const std::string& referer);
// Without a referer.
orvane::http::HttpSimpleRequest prepareSimpleGetPageRequest(const std::string& url,
                                                            const orvane::http::HttpCookies& cookies);
orvane::http::HttpSimpleRequest prepareAjaxGetRequest(const std::string& url,
                                                      const orvane::http::HttpCookies& cookies,
                                                      const std::string& referer);
orvane::http::HttpSimpleRequest prepareAjaxPostRequest(const std::string& url,
                                                       const orvane::http::HttpCookies& cookies,
                                                       const std::string& referer, const std::string& form);

// The web client's view size has no cookie of its own: both leave the
// cookies unchanged.
void setIgViewProperties(orvane::http::HttpCookies& cookies, int viewWidth, int viewHeight);
void setIgViewProperties(orvane::http::HttpCookies& cookies);

} // namespace orvane::instagram
