#pragma once
// The error categories of the HTTP layer: HTTP statuses ("orvane.http"),
// SOCKS4 replies ("orvane.http.socks4") and SOCKS5 replies
// ("orvane.http.socks5"). Codes are made with the getters' single instances:
//
//   boost::system::error_code ec(404, orvane::http::get_http_error_category());
//   ec == boost::system::errc::no_such_file_or_directory   // true
//
// Every other failure of the layer is a system, Asio, TLS or Beast parser
// code, made and compared by its Boost name.

#include <boost/system/error_category.hpp>
#include <boost/system/error_condition.hpp>

#include <string>

namespace orvane::http {

namespace detail {

class http_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    // Beast's reason phrase; "<unknown-status>" for a number Beast does not know.
    std::string message(int value) const override;
    // 401 and 403 are permission_denied, 404 no_such_file_or_directory.
    boost::system::error_condition default_error_condition(int value) const noexcept override;
};

} // namespace detail

const boost::system::error_category& get_http_error_category();

namespace error {

class socks4_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int value) const override;
    // 90 (granted) is success; 92 and 93 are permission_denied.
    boost::system::error_condition default_error_condition(int value) const noexcept override;
};

class socks5_category : public boost::system::error_category {
public:
    const char* name() const noexcept override;
    std::string message(int value) const override;
    boost::system::error_condition default_error_condition(int value) const noexcept override;
};

const boost::system::error_category& get_socks4_error_category();
const boost::system::error_category& get_socks5_error_category();

} // namespace error

} // namespace orvane::http
