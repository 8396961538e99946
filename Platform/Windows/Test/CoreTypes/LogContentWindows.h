#pragma once

// The log file's text so far, for the Windows tests that look for the lines
// a call wrote (read the size before, the new part after).

#include "Framework/CoreTypes/Source/File.h"
#include "Framework/CoreTypes/Source/Log.h"

#include <string>

inline std::string gLogFileContent()
{
  TLog* pLog = TLog::SLog();
  if (pLog == nullptr)
  {
    return std::string();
  }
  TFile File(pLog->FileName(), TByteOrder::kLittleEndian);
  if (!File.Open(TFile::kRead))
  {
    return std::string();
  }
  std::string Content(File.SizeInBytes(), '\0');
  size_t Size = Content.size();
  File.ReadBytes(Content.data(), &Size);
  Content.resize(Size);
  File.Close();
  return Content;
}
