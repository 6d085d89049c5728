// Integer lists and the other single-value readers.

#include <cstddef>
#include <cstdint>

#include "FuzzText.h"
#include "skin/values/ValueReader.h"

// Reads the same text with every value reader in turn; only the results of ReadRect and
// NormalizeProgressRange are checked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::u16string text = FuzzUtf16(data, size);
  int numbers[16];
  ui::ReadIntList(text, numbers, 16);
  ui::Rect rect = ui::ReadRect(text);
  if (rect.left != numbers[0] || rect.top != numbers[1] || rect.right != numbers[2] || rect.bottom != numbers[3]) {
    __builtin_trap();
  }
  ui::ReadSize(text);
  ui::ReadLength(text);
  ui::ReadColorLiteral(text);
  ui::ReadFraction(text);
  ui::ReadUnsigned(text);
  ui::SplitWords(text);
  // The three numbers go in unordered, so a minimum above the maximum can occur; the result must
  // still have min strictly below max, with value between them, ends included.
  auto range = ui::NormalizeProgressRange(numbers[0], numbers[1], numbers[2]);
  if (range.min >= range.max || range.value < range.min || range.value > range.max) __builtin_trap();
  ui::ProgressFillRect(numbers[3], numbers[4], numbers[5] & 1, range);
  return 0;
}
