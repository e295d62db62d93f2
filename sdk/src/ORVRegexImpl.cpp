/*
 * Logs a failed regular expression as a warning that names its pattern, then throws
 * CurrentRegexError for a regex error or rethrows any other exception.
 */
#include "ORVRegexImpl.h"

#include "orvane/log2.h"

#include <boost/exception/diagnostic_information.hpp>
#include <boost/format.hpp>
#include <boost/throw_exception.hpp>

namespace orvane::regex_detail {

std::string FormRegexErrorMessage(const std::string& pattern, const std::string& reason)
{
    static const std::string format = "Regex '%1%', %2%";
    return (boost::format(format) % pattern % reason).str();
}

void HandleCurrentRegexError(const boost::regex_error& error, const std::string& pattern)
{
    Log2::write_impl(severity::warning, FormRegexErrorMessage(pattern, error.what()));
    // Wrapping the error keeps its code but makes what() name the pattern.
    boost::throw_exception(CurrentRegexError(error, pattern));
}

void HandleOtherRegexError(const std::string& pattern)
{
    Log2::write_impl(severity::warning,
                     FormRegexErrorMessage(pattern, boost::current_exception_diagnostic_information(true)));
    // Valid only inside a catch block; with no exception being handled, the bare throw calls
    // std::terminate.
    throw;
}

} // namespace orvane::regex_detail
