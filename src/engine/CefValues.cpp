/*
 * Keeps the list as one vector of variants. The typed setters go through Set, which grows the
 * vector when needed; the getters check the index, then ask the variant whether it holds the
 * wanted type, so a mismatch yields a default instead of an exception. Among the calls that change
 * the list, only Remove can return false, for an index past the end.
 */
#include "engine/CefValues.h"

CefRefPtr<CefListValue> CefListValue::Create() {
  return new CefListValue();
}

bool CefListValue::SetSize(size_t size) {
  values_.resize(size);
  return true;
}

bool CefListValue::Clear() {
  values_.clear();
  return true;
}

bool CefListValue::Remove(size_t index) {
  if (index >= values_.size()) return false;
  values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

cef_value_type_t CefListValue::GetType(size_t index) const {
  if (index >= values_.size()) return VTYPE_INVALID;
  // The case numbers are positions in the Value variant, so reordering its alternatives means
  // changing them here; position 0, the null, takes the default.
  switch (values_[index].index()) {
    case 1:
      return VTYPE_BOOL;
    case 2:
      return VTYPE_INT;
    case 3:
      return VTYPE_DOUBLE;
    case 4:
      return VTYPE_STRING;
    default:
      return VTYPE_NULL;
  }
}

bool CefListValue::GetBool(size_t index) const {
  if (index >= values_.size()) return false;
  const bool* value = std::get_if<bool>(&values_[index]);
  return value && *value;
}

int CefListValue::GetInt(size_t index) const {
  if (index >= values_.size()) return 0;
  const int* value = std::get_if<int>(&values_[index]);
  return value ? *value : 0;
}

double CefListValue::GetDouble(size_t index) const {
  if (index >= values_.size()) return 0;
  // An integer 3 is widened and read as 3.0; GetInt makes no such attempt on a double and gives 0.
  if (const double* value = std::get_if<double>(&values_[index])) return *value;
  if (const int* value = std::get_if<int>(&values_[index])) return *value;
  return 0;
}

CefString CefListValue::GetString(size_t index) const {
  if (index >= values_.size()) return CefString();
  const CefString* value = std::get_if<CefString>(&values_[index]);
  return value ? *value : CefString();
}

bool CefListValue::Set(size_t index, Value value) {
  // Writing at index 3 of an empty list makes its size 4, with nulls at 0 to 2.
  if (index >= values_.size()) values_.resize(index + 1);
  values_[index] = std::move(value);
  return true;
}

bool CefListValue::SetNull(size_t index) {
  return Set(index, std::monostate());
}

bool CefListValue::SetBool(size_t index, bool value) {
  return Set(index, value);
}

bool CefListValue::SetInt(size_t index, int value) {
  return Set(index, value);
}

bool CefListValue::SetDouble(size_t index, double value) {
  return Set(index, value);
}

bool CefListValue::SetString(size_t index, const CefString& value) {
  return Set(index, value);
}

CefRefPtr<CefListValue> CefListValue::Copy() const {
  CefRefPtr<CefListValue> copy = Create();
  copy->values_ = values_;
  return copy;
}

CefRefPtr<CefDictionaryValue> CefDictionaryValue::Create() {
  return new CefDictionaryValue();
}
