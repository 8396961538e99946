// The native dialogs' filters and extension rules.

#include "Platform/Windows/Test/CoreTypes/WindowsCoreTypesTestEnvironment.h"

#include "Platform/Windows/Source/CoreTypes/FileDialogsWindows.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
  TList<TString> SPatterns(std::initializer_list<const char*> Patterns)
  {
    TList<TString> List;
    for (const char* pPattern : Patterns)
    {
      List.Append(pPattern);
    }
    return List;
  }

  // The size has to be given because the filters have nulls inside, where a plain string would
  // end.
  std::u16string SBytes(const char16_t* pText, size_t Size)
  {
    return std::u16string(pText, Size);
  }
}

TEST(FileDialogFilterTest, OneAndTwoPatterns)
{
  const char16_t kOneOpen[] = u"*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  // Each entry is a label and a pattern, both ended by a null: 2 * 8 + 2 * 4 = 24 characters, and
  // the literal's own null as the closing one makes 25.
  EXPECT_EQ(gFileDialogFilter(SPatterns({ "*.qvbnk" })), SBytes(kOneOpen, 25));
  EXPECT_EQ(gFileDialogAllFilesFilter(SPatterns({ "*.qvbnk" })), SBytes(kOneOpen, 25));

  // Several patterns get a combined entry in front, which shifts the single ones back by one.
  const char16_t kTwoOpen[] =
    u"*.qvprg; *.qvbnk\0*.qvprg; *.qvbnk\0*.qvprg\0*.qvprg\0*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  EXPECT_EQ(gFileDialogFilter(SPatterns({ "*.qvprg", "*.qvbnk" })),
    SBytes(kTwoOpen, sizeof(kTwoOpen) / sizeof(char16_t)));

  // This list has no combined entry, so index 1 is the first pattern.
  const char16_t kTwoSave[] = u"*.qvprg\0*.qvprg\0*.qvbnk\0*.qvbnk\0*.*\0*.*\0";
  EXPECT_EQ(gFileDialogAllFilesFilter(SPatterns({ "*.qvprg", "*.qvbnk" })),
    SBytes(kTwoSave, sizeof(kTwoSave) / sizeof(char16_t)));
}

TEST(SaveDialogExtensionTest, ChosenFilterGivesTheExtension)
{
  const TList<TString> Bank = SPatterns({ "*.qvbnk" });
  const TList<TString> Two = SPatterns({ "*.qvprg", "*.qvbnk" });

  const struct
  {
    const TList<TString>* mpPatterns;
    const char* mpTyped;
    int mFilterIndex;
    const char* mpResult;
  }
  // Filter indexes start at 1, and 0 leaves the path alone. An extension from the list is kept in
  // any case, while an unlisted one such as .txt gets the new one behind it. The index past the
  // last pattern means all files and falls back on the first pattern: 3 with two patterns gives
  // .qvprg.
  kCases[] =
  {
    { &Bank, "C:\\bank", 1, "C:\\bank.qvbnk" },
    { &Bank, "C:\\BANK.QVBNK", 1, "C:\\BANK.QVBNK" },
    { &Bank, "C:\\bank.txt", 2, "C:\\bank.txt.qvbnk" },
    { &Bank, "C:\\bank.QvBnk", 2, "C:\\bank.QvBnk" },
    { &Bank, "C:\\bank", 0, "C:\\bank" },
    { &Two, "C:\\x", 2, "C:\\x.qvbnk" },
    { &Two, "C:\\x.qvbnk", 3, "C:\\x.qvbnk" },
    { &Two, "C:\\x", 3, "C:\\x.qvprg" },
  };
  for (const auto& Case : kCases)
  {
    EXPECT_EQ(gSaveDialogPathWithExtension(Case.mpTyped, *Case.mpPatterns, Case.mFilterIndex)
      .StdCString(TString::kUtf8), Case.mpResult) << Case.mpTyped << " " << Case.mFilterIndex;
  }
}
