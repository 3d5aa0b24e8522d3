// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <exception>
#include <string>

// The failure classes every layer raises; the error report shows Message() and the fatal report
// also ClassName() and Address(), the code location that raised it.
class Exception : public std::exception {
public:
    explicit Exception(std::string message);
    const std::string& Message() const { return m_message; }
    virtual const char* ClassName() const { return "Exception"; }
    const void* Address() const { return m_address; }
    const char* what() const noexcept override { return m_message.c_str(); }

private:
    std::string m_message;
    const void* m_address;
};

#define WISTREL_EXCEPTION(Name, Base)                                                              \
    class Name : public Base {                                                                     \
    public:                                                                                        \
        using Base::Base;                                                                          \
        const char* ClassName() const override { return #Name; }                                   \
    };

WISTREL_EXCEPTION(EStreamError, Exception)
WISTREL_EXCEPTION(EFileStreamError, EStreamError)
WISTREL_EXCEPTION(EFCreateError, EFileStreamError)
WISTREL_EXCEPTION(EFOpenError, EFileStreamError)
WISTREL_EXCEPTION(EFilerError, EStreamError)
WISTREL_EXCEPTION(EReadError, EFilerError)
WISTREL_EXCEPTION(EWriteError, EFilerError)
WISTREL_EXCEPTION(EHeapException, Exception)
WISTREL_EXCEPTION(EOutOfMemory, EHeapException)
WISTREL_EXCEPTION(EOutOfResources, EOutOfMemory)
WISTREL_EXCEPTION(EStringListError, Exception)

#undef WISTREL_EXCEPTION

// Fills "%s" and "%d" placeholders in order, as the messages' formats expect.
std::string FormatText(const char* format, std::initializer_list<std::string> args);
