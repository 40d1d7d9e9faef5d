#pragma once
// The one failure of page reading that is not a file error: input ending inside a comment or
// declaration. The parser catches it, shows it, and reports the parse as failed.

#include <exception>
#include <string>

namespace tolvar {

class CHTMLException : public std::exception {
public:
    // The message is kept to 127 characters, as the message box that shows it expects.
    explicit CHTMLException(const std::string& message) : message_(message.substr(0, 127)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const { return message_; }

private:
    std::string message_;
};

}  // namespace tolvar
