#pragma once

#include <exception>
#include <string>

// The one exception type of the system: a user-facing wide message (shown in a message box by
// the command or dialog that catches it) and a code chosen by the thrower. Thrown by value.
// Geometric functions never throw it; they report failure by their result.
template <class T>
class NaException : public std::exception {
public:
    NaException(const std::wstring& message, const T& code) : m_message(message), m_code(code) {}
    NaException(const wchar_t* message, const T& code)
        : m_message(message ? message : L""), m_code(code) {}
    NaException(const NaException& other) = default;
    NaException& operator=(const NaException& other) = default;
    ~NaException() override = default;

    // what() is inherited unchanged: the message is wide and is read through getMessage.

    virtual void getMessage(std::wstring& message) const { message = m_message; }
    virtual void getCode(T& code) const { code = m_code; }

private:
    std::wstring m_message;
    T m_code;
};
