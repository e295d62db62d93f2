#pragma once
// The SDK's exception family. Every class has orv_error as a virtual base, so
// one thrown object has one message, one boost::exception part and one
// std::exception part.
//
// boost::throw_exception copies the object into a wrapper that is the most
// derived class; the wrapper default-constructs the virtual base orv_error.
// The copy constructors below therefore copy the message explicitly. A nested
// error type with a message of its own and a virtual family base must do the
// same (ORVANE_COPY_ERROR_MESSAGE / ORVANE_COPY_DERIVED_ERROR_MESSAGE).

#include <boost/exception/exception.hpp>
#include <boost/exception/errinfo_api_function.hpp>
#include <boost/exception/errinfo_errno.hpp>
#include <boost/exception/errinfo_file_name.hpp>
#include <boost/throw_exception.hpp>

#include <exception>
#include <string>

namespace orvane::errors {

class orv_error : public virtual boost::exception, public virtual std::exception {
public:
    orv_error();
    explicit orv_error(const std::string& message);
    orv_error(const orv_error& other);
    orv_error& operator=(const orv_error& other);
    ~orv_error() noexcept override;

    const char* what() const noexcept override;

protected:
    std::string message_;
};

// Copy constructors for family classes. When the class is the most derived
// one it initialises the virtual bases itself, so the attached values and the
// message come along; when it is not, the body still copies the message.
// ORVANE_COPY_ERROR_MESSAGE: a class deriving directly from orv_error.
// ORVANE_COPY_DERIVED_ERROR_MESSAGE: a class on a virtual family base.
#define ORVANE_COPY_ERROR_MESSAGE(Class)                                                  \
    Class(const Class& other)                                                             \
        : boost::exception(other), std::exception(other), orvane::errors::orv_error(other) \
    { this->message_ = other.message_; }

#define ORVANE_COPY_DERIVED_ERROR_MESSAGE(Class, Base)                                    \
    Class(const Class& other)                                                             \
        : boost::exception(other), std::exception(other), orvane::errors::orv_error(other), \
          Base(other)                                                                     \
    { this->message_ = other.message_; }

class error : public virtual orv_error {
public:
    error();
    ORVANE_COPY_ERROR_MESSAGE(error)
};

class failure : public virtual orv_error {
public:
    explicit failure(const std::string& message);
    ORVANE_COPY_ERROR_MESSAGE(failure)
};

class unexpected : public virtual orv_error {
public:
    unexpected();
    ORVANE_COPY_ERROR_MESSAGE(unexpected)
};

class invalid_pointer : public virtual orv_error {
public:
    invalid_pointer();
    ORVANE_COPY_ERROR_MESSAGE(invalid_pointer)
};

class not_implemented : public virtual orv_error {
public:
    not_implemented();
    ORVANE_COPY_ERROR_MESSAGE(not_implemented)
};

class invalid_argument : public virtual orv_error {
public:
    invalid_argument();
    ORVANE_COPY_ERROR_MESSAGE(invalid_argument)
};

class invalid_operation : public virtual orv_error {
public:
    invalid_operation();
    ORVANE_COPY_ERROR_MESSAGE(invalid_operation)
};

class bad_alloc : public virtual orv_error {
public:
    bad_alloc();
    ORVANE_COPY_ERROR_MESSAGE(bad_alloc)
};

namespace media {

class error : public virtual orv_error {
public:
    error();
    explicit error(const std::string& text);
    ORVANE_COPY_ERROR_MESSAGE(error)
};

} // namespace media
} // namespace orvane::errors
