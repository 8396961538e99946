#pragma once

#include "Framework/CoreTypes/Source/Array.h"

// Base64 (RFC 4648, standard alphabet, '=' padding, no line breaks) for
// binary data stored inside XML text.
namespace TStringConverter
{
  // Dest receives the Base64 text followed by a terminating 0 byte
  // (4 * ceil(n / 3) + 1 bytes); an empty source gives the single 0 byte.
  void ToBase64(const TArray<char>& Source, TArray<char>& Dest);

  // Dest receives exactly the decoded bytes. Line breaks are skipped, other
  // foreign bytes count as 0, '=' ends the data, and a group left incomplete
  // at the end without padding is dropped. Never reads beyond the source.
  void FromBase64(const TArray<char>& Source, TArray<char>& Dest);
}
