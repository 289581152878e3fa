#pragma once

// A value, or the reason there is none. Results that cross a module boundary
// take this one shape (GCC 12 has no std::expected in C++20). Plain C++, so
// that the server, which does not link Qt, uses it too.

#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

// Marks a reason as a failure where it could be taken for a value
// (Expected<std::string, std::string>).
template <typename E>
struct Unexpected {
    E error;
};
template <typename E>
Unexpected(E) -> Unexpected<E>;

template <typename T, typename E>
class [[nodiscard]] Expected {
public:
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Expected(Unexpected<E> failure) : m_state(std::in_place_index<1>, std::move(failure.error)) {}
    template <typename F>
        requires(!std::is_convertible_v<F, T> && std::is_convertible_v<F, E>)
    Expected(F &&failure) : m_state(std::in_place_index<1>, std::forward<F>(failure))
    {
    }

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // The value; only when ok().
    T &value() { return std::get<0>(m_state); }
    const T &value() const { return std::get<0>(m_state); }
    T &operator*() { return value(); }
    const T &operator*() const { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    // The value, or `fallback` on failure.
    T valueOr(T fallback) const { return ok() ? value() : std::move(fallback); }

    // The reason; only when !ok().
    const E &error() const { return std::get<1>(m_state); }

private:
    std::variant<T, E> m_state;
};

// Success without a value, or the reason for the failure.
template <typename E>
class [[nodiscard]] Expected<void, E> {
public:
    Expected() = default;
    Expected(Unexpected<E> failure) : m_error(std::move(failure.error)) {}
    template <typename F>
        requires std::is_convertible_v<F, E>
    Expected(F &&failure) : m_error(std::forward<F>(failure))
    {
    }

    bool ok() const { return !m_error; }
    explicit operator bool() const { return ok(); }

    // The reason; only when !ok().
    const E &error() const { return *m_error; }

private:
    std::optional<E> m_error;
};
