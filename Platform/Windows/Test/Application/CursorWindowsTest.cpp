/*
 * Checks the Windows cursor object against real system cursors and the real mouse state. The
 * fixture points the application's resource directory at an empty temporary folder; tests that
 * need cursor files write them there before the cursor object is created, since that is when they
 * are loaded. Handles are then compared with the shared system arrow and with what GetCursor
 * reports, and a patched import counts the calls of SetCursor. The resource directory, the cursor
 * factory and the import are process-wide, so each is saved and put back by the code that changes
 * it.
 */
#include "Platform/Windows/Source/Application/CursorImplWindows.h"

#include "Framework/CoreTypes/Source/Directory.h"
#include "Framework/CoreTypes/Source/Exception.h"
#include "Framework/CoreTypes/Source/FolderLocations.h"
#include "Plugin/Entry/ResourceGenerator/ImageFiles.h"
#include "Plugin/Entry/ResourceGenerator/Pictures.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace
{
  // The resource generator's cursors, drawn as the build draws them.
  void SWriteGeneratedCursors(const std::filesystem::path& Folder)
  {
    std::filesystem::create_directories(Folder);
    for (const TCursorPicture& Cursor : gCursorPictures())
    {
      TCanvas Canvas(kCursorSize, kCursorSize);
      TPainter Painter(Canvas, 1.0);
      // Both passes go onto the same canvas, so the second one draws over the first.
      Cursor.mpDraw(Painter, true);
      Cursor.mpDraw(Painter, false);
      const TBytes Bytes = gEncodeCur(Canvas, Cursor.mHotSpotX, Cursor.mHotSpotY);
      // Binary mode matters: in text mode each byte 0x0A would be written as 0x0D 0x0A and the
      // image data would shift.
      std::ofstream File(Folder / (Cursor.mCurName + ".cur"), std::ios::binary);
      File.write(reinterpret_cast<const char*>(Bytes.data()), (std::streamsize)Bytes.size());
    }
  }

  std::filesystem::path SUniqueTempFolder(const char* pName)
  {
    wchar_t Temp[MAX_PATH + 1] = {0};
    ::GetTempPathW(MAX_PATH, Temp);
    return std::filesystem::path(Temp) /
      (std::string(pName) + "-" + std::to_string(::GetCurrentProcessId()));
  }

  TString SPathText(const std::filesystem::path& Path)
  {
    // The cast works because wchar_t has 16 bits on Windows, like char16_t.
    return TString(reinterpret_cast<const char16_t*>(Path.wstring().c_str()));
  }

  // Counts SetCursor calls by replacing the program's import of it.
  class TSetCursorCounter
  {
  public:
    TSetCursorCounter()
    {
      // This is the address the loader normally stores in the program's import table, so the slot
      // can be found by comparing pointers.
      spOriginal = reinterpret_cast<TPSetCursor>(
        ::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SetCursor"));
      mpSlot = SFindImport(reinterpret_cast<void*>(spOriginal));
      // Without a matching slot nothing is replaced and the destructor has nothing to restore. The
      // count would then stay 0, hence the test's check of IsInstalled.
      if (mpSlot)
      {
        SWrite(mpSlot, reinterpret_cast<void*>(&SCountingSetCursor));
      }
      // The counter is static and would otherwise carry over from an earlier instance.
      sCount = 0;
    }

    ~TSetCursorCounter()
    {
      if (mpSlot)
      {
        SWrite(mpSlot, reinterpret_cast<void*>(spOriginal));
      }
    }

    bool IsInstalled() const { return mpSlot != nullptr; }
    static int Count() { return sCount; }

  private:
    typedef HCURSOR (WINAPI *TPSetCursor)(HCURSOR);

    // Static because it is called through a plain function pointer without an object; the
    // signature and calling convention have to match SetCursor's. It passes the call on, so the
    // cursor really changes.
    static HCURSOR WINAPI SCountingSetCursor(HCURSOR Cursor)
    {
      ++sCount;
      return spOriginal(Cursor);
    }

    // Walks the import table of the program's own module. Calls made from other DLLs go through
    // their own tables and are not counted.
    static void** SFindImport(void* pFunction)
    {
      auto* pBase = reinterpret_cast<unsigned char*>(::GetModuleHandleW(nullptr));
      const auto* pDos = reinterpret_cast<const IMAGE_DOS_HEADER*>(pBase);
      const auto* pNt = reinterpret_cast<const IMAGE_NT_HEADERS*>(pBase + pDos->e_lfanew);
      const IMAGE_DATA_DIRECTORY& Imports =
        pNt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
      auto* pDescriptor =
        reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(pBase + Imports.VirtualAddress);
      // A zero address means the module has no import table. The descriptors end with one whose
      // Name is zero, and each descriptor's list of addresses ends with a null entry.
      for (; Imports.VirtualAddress && pDescriptor->Name; ++pDescriptor)
      {
        auto** ppThunk = reinterpret_cast<void**>(pBase + pDescriptor->FirstThunk);
        for (; *ppThunk; ++ppThunk)
        {
          if (*ppThunk == pFunction)
          {
            return ppThunk;
          }
        }
      }
      return nullptr;
    }

    static void SWrite(void** ppSlot, void* pValue)
    {
      // The import table may lie on read-only pages, where a plain write would crash. The page is
      // opened for the one write and then gets its former protection back; VirtualProtect insists
      // on an output variable, so the second call reuses this one.
      DWORD OldProtection = 0;
      ::VirtualProtect(ppSlot, sizeof(void*), PAGE_READWRITE, &OldProtection);
      *ppSlot = pValue;
      ::VirtualProtect(ppSlot, sizeof(void*), OldProtection, &OldProtection);
    }

    static TPSetCursor spOriginal;
    static int sCount;
    void** mpSlot;
  };

  TSetCursorCounter::TPSetCursor TSetCursorCounter::spOriginal = nullptr;
  int TSetCursorCounter::sCount = 0;

  class CursorWindowsTest : public ::testing::Test
  {
  protected:
    void SetUp() override
    {
      mSavedResources = gApplicationResourceDir();
      mRoot = SUniqueTempFolder("MorvexCursorTest");
      std::error_code Ignored;
      // A run that was cut off may have left a folder under the same process id. The error code
      // overload is used so that a failed removal does not throw.
      std::filesystem::remove_all(mRoot, Ignored);
      std::filesystem::create_directories(mRoot);
      gSetApplicationResourceDir(TDirectory(SPathText(mRoot)));
    }

    void TearDown() override
    {
      gSetApplicationResourceDir(mSavedResources);
      std::error_code Ignored;
      std::filesystem::remove_all(mRoot, Ignored);
    }

    // Only names the folder. It comes into being with SWriteGeneratedCursors, so a test that skips
    // that call runs without any cursor files.
    std::filesystem::path CursorFolder() const { return mRoot / "Skin" / "Cursors"; }

    TDirectory mSavedResources;
    std::filesystem::path mRoot;
  };

  // The context's cursor made as the start-up makes it, destroyed at the
  // end of the scope.
  class TCursorScope
  {
  public:
    TCursorScope()
      : mpSavedFactory(gCursorFactory())
    {
      // The factory has to be in place before the creation, and it is what makes the cast below
      // valid: the instance is a TCursorImpl.
      gSetCursorFactory(TCursorImpl::SCreateInstance);
      mpCursor = static_cast<TCursorImpl*>(gCreateCursor());
    }

    ~TCursorScope()
    {
      // The cursor goes first, while its own factory is still set.
      gDestroyCursor();
      gSetCursorFactory(mpSavedFactory);
    }

    TCursorImpl& operator*() const { return *mpCursor; }
    TCursorImpl* operator->() const { return mpCursor; }

  private:
    TSingleton<TCursor>::TPCreateFunc mpSavedFactory;
    TCursorImpl* mpCursor;
  };

  HCURSOR SArrow()
  {
    // With a null module the system hands out its shared arrow: the same handle on each call,
    // which is why handles can be compared, and one that must not be destroyed.
    return ::LoadCursorW(nullptr, (LPCWSTR)IDC_ARROW);
  }
}

TEST_F(CursorWindowsTest, GeneratedFolderGivesThirtyFourDistinctCursors)
{
  SWriteGeneratedCursors(CursorFolder());
  TCursorScope Scope;
  TCursorImpl& Cursor = *Scope;

  std::set<void*> Handles;
  for (int Shape = 0; Shape < TCursorImpl::kNumberOfShapes; ++Shape)
  {
    SCOPED_TRACE(TCursorImpl::SCursorFileName(Shape));
    ASSERT_NE(Cursor.CursorHandle(Shape), nullptr);
    EXPECT_NE(Cursor.CursorHandle(Shape), (void*)SArrow());
    Handles.insert(Cursor.CursorHandle(Shape));
  }
  // The set drops duplicates, so two shapes sharing a handle would bring the size below 34.
  EXPECT_EQ(Handles.size(), 34u);
  EXPECT_STREQ(TCursorImpl::SCursorFileName(7), "CannotDrop.cur");
  EXPECT_EQ(Cursor.Shape(), 0);
}

namespace
{
  bool SCursorIsAlive(void* pCursor)
  {
    ICONINFO Info = {};
    // The call fails for a handle that was destroyed, which makes it a test for life. On success
    // it creates bitmaps that belong to the caller, so they are deleted below; a monochrome cursor
    // has no colour bitmap.
    if (!::GetIconInfo((HCURSOR)pCursor, &Info))
    {
      return false;
    }
    if (Info.hbmMask)
    {
      ::DeleteObject(Info.hbmMask);
    }
    if (Info.hbmColor)
    {
      ::DeleteObject(Info.hbmColor);
    }
    return true;
  }
}

TEST_F(CursorWindowsTest, EndingTheCursorDestroysWhatItLoadedAndKeepsTheSystemArrow)
{
  SWriteGeneratedCursors(CursorFolder());
  // Two shapes without a file stand in as the shared system arrow.
  std::filesystem::remove(CursorFolder() / "Zoom.cur");
  std::filesystem::remove(CursorFolder() / "Play.cur");
  std::vector<void*> Loaded;
  {
    TCursorScope Scope;
    for (int Shape = 0; Shape < TCursorImpl::kNumberOfShapes; ++Shape)
    {
      // These two have no file now. Leaving them out means that up to index 23 the position in the
      // vector equals the shape, so Loaded[15] further down is shape 15; later shapes move up.
      if (Shape != 24 && Shape != 33)
      {
        Loaded.push_back(Scope->CursorHandle(Shape));
        EXPECT_TRUE(SCursorIsAlive(Loaded.back())) << Shape;
      }
    }
    EXPECT_EQ(Scope->CursorHandle(24), (void*)SArrow());
    EXPECT_EQ(Scope->CursorHandle(33), (void*)SArrow());
    // Shown at the end: the system shows another one then.
    Scope->SetShape(15);
  }
  // 34 shapes less the 2 without a file.
  ASSERT_EQ(Loaded.size(), 32u);
  for (void* pCursor : Loaded)
  {
    EXPECT_FALSE(SCursorIsAlive(pCursor));
  }
  EXPECT_TRUE(SCursorIsAlive(SArrow()));
  EXPECT_NE((void*)::GetCursor(), Loaded[15]);
}

TEST_F(CursorWindowsTest, MissingFolderGivesTheSystemArrowForEveryShape)
{
  // Creation must not throw here: a missing file falls back to the arrow, while one that exists
  // but cannot be read stops the start-up, as the next test shows.
  TCursorScope Scope;
  TCursorImpl& Cursor = *Scope;
  for (int Shape = 0; Shape < TCursorImpl::kNumberOfShapes; ++Shape)
  {
    EXPECT_EQ(Cursor.CursorHandle(Shape), (void*)SArrow()) << Shape;
  }
}

TEST_F(CursorWindowsTest, CorruptFileAbortsTheStartUpWithItsPath)
{
  SWriteGeneratedCursors(CursorFolder());
  {
    std::ofstream Corrupt(CursorFolder() / "Move.cur", std::ios::binary | std::ios::trunc);
    Corrupt << "not a cursor";
  }

  // Done by hand instead of with TCursorScope: the creation throws, and a constructor left that
  // way never runs its destructor, so the factory would stay replaced.
  TSingleton<TCursor>::TPCreateFunc pSavedFactory = gCursorFactory();
  gSetCursorFactory(TCursorImpl::SCreateInstance);
  // Stays empty when nothing is thrown, and the comparison below then fails.
  TString Message;
  try
  {
    gCreateCursor();
  }
  catch (const TReadableException& Exception)
  {
    Message = Exception.Message();
  }
  gSetCursorFactory(pSavedFactory);

  TDirectory Folder(SPathText(mRoot));
  Folder.Descend("Skin");
  Folder.Descend("Cursors");
  const TString Expected = TString("Failed to load the resource file: '") + Folder.Path() +
    "Move.cur'!\n\nPlease try reinstalling the application.";
  EXPECT_EQ(Message.StdCString(TString::kUtf8), Expected.StdCString(TString::kUtf8));
  // The failed creation must not leave a half-made instance behind.
  EXPECT_EQ(TSingleton<TCursor>::SInstance(), nullptr);
}

TEST_F(CursorWindowsTest, SameShapeIsSetOnceUnlessTheCursorChangedMeanwhile)
{
  SWriteGeneratedCursors(CursorFolder());
  TCursorScope Scope;
  TCursorImpl& Cursor = *Scope;
  // Made after the cursor, so calls during its creation do not count, and destroyed before it, so
  // the import is restored by the time the cursor ends.
  TSetCursorCounter Counter;
  ASSERT_TRUE(Counter.IsInstalled());

  Cursor.SetShape(15);
  EXPECT_EQ(TSetCursorCounter::Count(), 1);
  EXPECT_EQ((void*)::GetCursor(), Cursor.CursorHandle(15));
  Cursor.SetShape(15);
  // The shape is already showing, so the second request makes no system call.
  EXPECT_EQ(TSetCursorCounter::Count(), 1);

  // Someone else shows another cursor: the shape is set again.
  ::SetCursor(SArrow());
  // The foreign call may itself pass through the patched import, so the count is read again
  // instead of being assumed to be 1.
  const int AfterForeign = TSetCursorCounter::Count();
  Cursor.SetShape(15);
  EXPECT_EQ(TSetCursorCounter::Count(), AfterForeign + 1);
  EXPECT_EQ((void*)::GetCursor(), Cursor.CursorHandle(15));
  EXPECT_EQ(Cursor.Shape(), 15);
}

TEST_F(CursorWindowsTest, NoCursorHidesThePointerAndDefaultShowsItAgain)
{
  SWriteGeneratedCursors(CursorFolder());
  TCursorScope Scope;
  TCursorImpl& Cursor = *Scope;

  Cursor.SetShape(TCursorImpl::kNoCursor);
  EXPECT_EQ(::GetCursor(), nullptr);
  EXPECT_EQ(Cursor.Shape(), -1);

  Cursor.SetShape(0);
  EXPECT_EQ((void*)::GetCursor(), Cursor.CursorHandle(0));
  EXPECT_NE(::GetCursor(), nullptr);
}

TEST_F(CursorWindowsTest, SwappedButtonsReadThePhysicalPrimaryButton)
{
  TCursorScope Scope;
  TCursorImpl& Cursor = *Scope;
  // The setting applies to the whole session, so the former state is kept and restored at the end.
  const BOOL WasSwapped = ::SwapMouseButton(TRUE);
  ASSERT_NE(::GetSystemMetrics(SM_SWAPBUTTON), 0);

  INPUT Press = {};
  Press.type = INPUT_MOUSE;
  Press.mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
  ::SendInput(1, &Press, sizeof(INPUT));
  // The readings are stored and judged only after the button is released and the swap is undone.
  // While swapped, the held right button must read as the left one: left true, right false.
  const bool LeftWhileRightHeld = Cursor.IsLeftButtonDown();
  const bool RightWhileRightHeld = Cursor.IsRightButtonDown();

  INPUT Release = Press;
  Release.mi.dwFlags = MOUSEEVENTF_RIGHTUP;
  ::SendInput(1, &Release, sizeof(INPUT));
  const bool LeftAfterRelease = Cursor.IsLeftButtonDown();
  ::SwapMouseButton(WasSwapped);

  EXPECT_TRUE(LeftWhileRightHeld);
  EXPECT_FALSE(RightWhileRightHeld);
  EXPECT_FALSE(LeftAfterRelease);
  EXPECT_FALSE(Cursor.IsMiddleButtonDown());
}
