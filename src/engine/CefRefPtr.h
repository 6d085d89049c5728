#pragma once

#include <atomic>
#include <cstddef>
#include <utility>

// Intrusive reference counting for engine objects. Every engine interface
// derives from CefBaseRefCounted; concrete classes add IMPLEMENT_REFCOUNTING.
// Counting is atomic: references may be taken and dropped on any thread.
class CefBaseRefCounted {
 public:
  virtual void AddRef() const = 0;
  // Drops one reference; true when it was the last one (the object is gone).
  virtual bool Release() const = 0;
  virtual bool HasOneRef() const = 0;
  virtual bool HasAtLeastOneRef() const = 0;

 protected:
  virtual ~CefBaseRefCounted() = default;
};

// The counter behind IMPLEMENT_REFCOUNTING.
class CefRefCount {
 public:
  void AddRef() const { count_.fetch_add(1, std::memory_order_relaxed); }
  // True when the count reached zero.
  bool Release() const { return count_.fetch_sub(1, std::memory_order_acq_rel) == 1; }
  bool HasOneRef() const { return count_.load(std::memory_order_acquire) == 1; }
  bool HasAtLeastOneRef() const { return count_.load(std::memory_order_acquire) >= 1; }

 private:
  mutable std::atomic<int> count_{0};
};

// Implements the four counting operations for |ClassName| with one shared
// count, whatever number of engine interfaces the class derives from.
#define IMPLEMENT_REFCOUNTING(ClassName)                                        \
 public:                                                                        \
  void AddRef() const override { ref_count_.AddRef(); }                         \
  bool Release() const override {                                               \
    if (ref_count_.Release()) {                                                 \
      delete static_cast<const ClassName*>(this);                               \
      return true;                                                              \
    }                                                                           \
    return false;                                                               \
  }                                                                             \
  bool HasOneRef() const override { return ref_count_.HasOneRef(); }            \
  bool HasAtLeastOneRef() const override { return ref_count_.HasAtLeastOneRef(); } \
                                                                                \
 private:                                                                       \
  CefRefCount ref_count_

// A strong reference to an engine object. A released reference is never
// touched again; copying adds a reference, moving transfers it.
template <typename T>
class CefRefPtr {
 public:
  CefRefPtr() = default;
  CefRefPtr(std::nullptr_t) {}
  CefRefPtr(T* p) : ptr_(p) {
    if (ptr_) ptr_->AddRef();
  }
  CefRefPtr(const CefRefPtr& other) : CefRefPtr(other.ptr_) {}
  CefRefPtr(CefRefPtr&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
  template <typename U>
  CefRefPtr(const CefRefPtr<U>& other) : CefRefPtr(other.get()) {}
  template <typename U>
  CefRefPtr(CefRefPtr<U>&& other) noexcept : ptr_(other.release()) {}
  ~CefRefPtr() {
    if (ptr_) ptr_->Release();
  }

  CefRefPtr& operator=(CefRefPtr other) noexcept {
    std::swap(ptr_, other.ptr_);
    return *this;
  }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  T& operator*() const { return *ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }
  operator T*() const { return ptr_; }

  // Gives up the reference without dropping it; the caller owns it now.
  T* release() { return std::exchange(ptr_, nullptr); }
  void reset() { CefRefPtr().swap(*this); }
  void swap(CefRefPtr& other) noexcept { std::swap(ptr_, other.ptr_); }

 private:
  T* ptr_ = nullptr;
};

template <typename T, typename U>
bool operator==(const CefRefPtr<T>& a, const CefRefPtr<U>& b) {
  return a.get() == b.get();
}
template <typename T>
bool operator==(const CefRefPtr<T>& a, std::nullptr_t) {
  return a.get() == nullptr;
}
