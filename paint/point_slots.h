#pragma once
// TPointSlots: a fixed number of point slots, all zero at first, whose storage is taken on
// the first write. Every layer of the page layout and the editor carries three lists of a
// thousand points for the objects it may become; most layers hold a picture and never use them.
// Reads before any write see zeros, as a zero-initialised array would.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>

template <class T, std::size_t N>
class TPointSlots {
 public:
  using value_type = T;
  using size_type = std::size_t;
  using iterator = T*;
  using const_iterator = const T*;

  TPointSlots() = default;
  TPointSlots(const TPointSlots& other) : slots_(other.slots_ ? std::make_unique<Slots>(*other.slots_) : nullptr) {}
  TPointSlots& operator=(const TPointSlots& other) {
    if (this == &other) return *this;
    if (!other.slots_)
      slots_.reset();
    else if (slots_)
      *slots_ = *other.slots_;
    else
      slots_ = std::make_unique<Slots>(*other.slots_);
    return *this;
  }
  TPointSlots(TPointSlots&&) noexcept = default;
  TPointSlots& operator=(TPointSlots&&) noexcept = default;

  static constexpr size_type size() { return N; }

  T& operator[](size_type i) { return Taken()[i]; }
  const T& operator[](size_type i) const { return Read()[i]; }
  T* data() { return Taken().data(); }
  const T* data() const { return Read().data(); }
  iterator begin() { return data(); }
  iterator end() { return data() + N; }
  const_iterator begin() const { return data(); }
  const_iterator end() const { return data() + N; }

  bool operator==(const TPointSlots& other) const { return std::equal(begin(), end(), other.begin()); }

 private:
  using Slots = std::array<T, N>;
  std::unique_ptr<Slots> slots_;

  Slots& Taken() {
    if (!slots_) slots_ = std::make_unique<Slots>();
    return *slots_;
  }
  const Slots& Read() const {
    static const Slots zeros{};
    return slots_ ? *slots_ : zeros;
  }
};
