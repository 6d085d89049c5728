#pragma once

#include <cstddef>
#include <variant>
#include <vector>

#include "engine/CefRefPtr.h"
#include "engine/CefString.h"
#include "engine/CefTypes.h"

// A list of values (null, booleans, 32-bit integers, doubles, strings), the
// argument list of a process message. Owned by one thread at a time.
class CefListValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefListValue> Create();

  bool IsValid() const { return true; }
  size_t GetSize() const { return values_.size(); }
  // Grows with nulls or shrinks to |size|.
  bool SetSize(size_t size);
  bool Clear();
  bool Remove(size_t index);
  // VTYPE_INVALID for an index past the end.
  cef_value_type_t GetType(size_t index) const;

  // Getters answer false, 0, 0.0 or "" for a missing index or another type
  // (an integer reads as a double, not the other way round).
  bool GetBool(size_t index) const;
  int GetInt(size_t index) const;
  double GetDouble(size_t index) const;
  CefString GetString(size_t index) const;

  // Setters grow the list as needed.
  bool SetNull(size_t index);
  bool SetBool(size_t index, bool value);
  bool SetInt(size_t index, int value);
  bool SetDouble(size_t index, double value);
  bool SetString(size_t index, const CefString& value);

  CefRefPtr<CefListValue> Copy() const;

 private:
  using Value = std::variant<std::monostate, bool, int, double, CefString>;
  bool Set(size_t index, Value value);

  std::vector<Value> values_;

  IMPLEMENT_REFCOUNTING(CefListValue);
};

// Extra information handed along with a new browser. This engine carries
// none; the type only keeps its place in the interface.
class CefDictionaryValue : public virtual CefBaseRefCounted {
 public:
  static CefRefPtr<CefDictionaryValue> Create();
  size_t GetSize() const { return 0; }

 private:
  IMPLEMENT_REFCOUNTING(CefDictionaryValue);
};
