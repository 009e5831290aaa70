// A value or the text of the failure that prevented it.
#pragma once

#include <QString>
#include <utility>
#include <variant>

namespace trelvo {

struct Failure {
    QString message;
};

template <class T>
class Result {
public:
    Result(T value) : v_(std::move(value)) {}
    Result(Failure failure) : v_(std::move(failure)) {}

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(v_); }
    const T& value() const { return std::get<0>(v_); }
    const QString& error() const { return std::get<1>(v_).message; }

private:
    std::variant<T, Failure> v_;
};

}  // namespace trelvo
