/*
 * Keeps the program XML as one string and edits it by plain text search, with no XML parser. Scene
 * edits pass through the same steps: a missing scene is first made from scene 0, then its text is
 * cut out, changed by a callback and put back. Program-level values are edited in the text ahead
 * of the first scene instead. Positions are searched anew for every edit, so calls can follow in
 * any order, and Chunk() returns the text as edited so far.
 */
#pragma once

// Edits the program XML that the plug-in hands out as its program chunk, so
// that tests, benchmarks and fuzz seeds can set up sequences, scenes and
// parameter values through the host interface alone.

#include <cstddef>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

class TProgramChunkEditor
{
public:
  enum
  {
    kNumberOfSequences = 11, // the Randomizer and the ten effects
    kNumberOfParameters = 210
  };

  explicit TProgramChunkEditor(const std::vector<char>& Chunk)
    : mXml(Chunk.begin(), Chunk.end())
  {
    // Trailing zero bytes would otherwise end up behind the XML text; Chunk() does not put them
    // back.
    while (!mXml.empty() && mXml.back() == '\0')
    {
      mXml.pop_back();
    }
  }

  const std::string& Xml() const { return mXml; }

  std::vector<char> Chunk() const { return std::vector<char>(mXml.begin(), mXml.end()); }

  // A program-level element such as "TriggerMode" or "QuantizeFactor".
  void SetProgramValue(const std::string& Element, const std::string& Value)
  {
    // Only the text before the first scene is searched, so an element of the same name inside a
    // scene stays untouched. A missing element is added just ahead of that scene.
    const size_t SceneStart = mXml.find("<Scene");
    std::string Head = mXml.substr(0, SceneStart);
    Head = SReplaceElement(Head, Element, Value);
    mXml = Head + (SceneStart == std::string::npos ? std::string() : mXml.substr(SceneStart));
  }

  // Every sequence of every scene in the chunk off.
  void ClearAllSequences()
  {
    for (int Scene = 0; Scene < 128; ++Scene)
    {
      // Without this check SetSequence would create the missing scenes as copies of scene 0.
      if (HasScene(Scene))
      {
        for (int Sequence = 0; Sequence < kNumberOfSequences; ++Sequence)
        {
          SetSequence(Scene, Sequence, std::string(64, '-'));
        }
      }
    }
  }

  // Steps as the file writes them: '-' off, '*' trigger, '+' hold. A scene
  // missing from the chunk is made as a copy of scene 0.
  void SetSequence(int Scene, int Sequence, const std::string& Steps)
  {
    EnsureScene(Scene);
    EditScene(Scene, [&](const std::string& Block)
    {
      return SReplaceElement(Block, "Sequence" + std::to_string(Sequence), Steps);
    });
  }

  void SetSequencerValue(int Scene, const std::string& Element, const std::string& Value)
  {
    EnsureScene(Scene);
    EditScene(Scene, [&](const std::string& Block)
    {
      return SReplaceElement(Block, Element, Value);
    });
  }

  // Rewrites the whole value list with one entry changed. An index outside the list changes no
  // value.
  void SetParameter(int Scene, int Index, float Value)
  {
    EnsureScene(Scene);
    EditScene(Scene, [&](const std::string& Block)
    {
      std::vector<std::string> Values = SSplit(SElementText(Block, "ParameterValues"));
      if (Index >= 0 && Index < (int)Values.size())
      {
        char Text[32];
        // Nine significant digits bring back the same float when read: 0.1f is written as
        // 0.100000001.
        std::snprintf(Text, sizeof(Text), "%.9g", (double)Value);
        Values[(size_t)Index] = Text;
      }
      std::string Joined;
      for (size_t i = 0; i < Values.size(); ++i)
      {
        Joined += (i ? " " : "") + Values[i];
      }
      return SReplaceElement(Block, "ParameterValues", Joined);
    });
  }

  bool HasScene(int Scene) const
  {
    return mXml.find(SOpenTag(Scene)) != std::string::npos;
  }

private:
  // The closing bracket matters for searches: "<Scene1>" does not match inside "<Scene12>".
  static std::string SOpenTag(int Scene) { return "<Scene" + std::to_string(Scene) + ">"; }
  static std::string SCloseTag(int Scene) { return "</Scene" + std::to_string(Scene) + ">"; }

  void EnsureScene(int Scene)
  {
    if (HasScene(Scene))
    {
      return;
    }
    const size_t Start = mXml.find(SOpenTag(0));
    const size_t End = mXml.find(SCloseTag(0));
    if (Start == std::string::npos || End == std::string::npos)
    {
      return;
    }
    std::string Copy = mXml.substr(Start, End + SCloseTag(0).size() - Start);
    Copy = SOpenTag(Scene) + Copy.substr(SOpenTag(0).size(),
      Copy.size() - SOpenTag(0).size() - SCloseTag(0).size()) + SCloseTag(Scene);
    // The copy goes right behind scene 0, so scenes need not stand in numeric order: adding 1 and
    // then 2 gives 0, 2, 1.
    const size_t Insert = End + SCloseTag(0).size();
    mXml.insert(Insert, "\n  " + Copy);
  }

  template <typename TEdit>
  void EditScene(int Scene, TEdit Edit)
  {
    const size_t Start = mXml.find(SOpenTag(Scene));
    const size_t End = mXml.find(SCloseTag(Scene));
    if (Start == std::string::npos || End == std::string::npos)
    {
      return;
    }
    // The block holds the opening tag but not the closing one, so text that SReplaceElement
    // appends still lands inside the scene.
    const std::string Block = mXml.substr(Start, End - Start);
    mXml.replace(Start, End - Start, Edit(Block));
  }

  // Where <Name>..</Name> or <Name/> stands in the block: [Begin, End).
  static bool SFindElement(const std::string& Block, const std::string& Name, size_t& Begin,
    size_t& End)
  {
    for (const std::string& Empty : { "<" + Name + "/>", "<" + Name + " />" })
    {
      Begin = Block.find(Empty);
      if (Begin != std::string::npos)
      {
        End = Begin + Empty.size();
        return true;
      }
    }
    Begin = Block.find("<" + Name + ">");
    if (Begin == std::string::npos)
    {
      return false;
    }
    const std::string Close = "</" + Name + ">";
    End = Block.find(Close, Begin);
    if (End == std::string::npos)
    {
      return false;
    }
    End += Close.size();
    return true;
  }

  // Replaces the element; adds it before the end of the block (or of its
  // sequencer) when it is missing.
  static std::string SReplaceElement(const std::string& Block, const std::string& Name,
    const std::string& Value)
  {
    const std::string Full = "<" + Name + ">" + Value + "</" + Name + ">";
    size_t Begin = 0, End = 0;
    if (SFindElement(Block, Name, Begin, End))
    {
      return Block.substr(0, Begin) + Full + Block.substr(End);
    }
    // "Sequencer" also begins with "Sequence", so it has to be excluded by name.
    if (Name.rfind("Sequence", 0) == 0 && Name != "Sequencer")
    {
      const size_t SequencerEnd = Block.find("</Sequencer>");
      if (SequencerEnd != std::string::npos)
      {
        return Block.substr(0, SequencerEnd) + "  " + Full + "\n    " + Block.substr(SequencerEnd);
      }
    }
    return Block + "  " + Full + "\n";
  }

  static std::string SElementText(const std::string& Block, const std::string& Name)
  {
    size_t Begin = 0, End = 0;
    // In "<Name/>" the character before the last bracket is a slash; in "</Name>" it is the last
    // letter of the name.
    if (!SFindElement(Block, Name, Begin, End) || Block[End - 2] == '/')
    {
      return std::string();
    }
    // The opening tag is two characters longer than the name and the closing tag three: 17 and 18
    // for "ParameterValues".
    const size_t TextBegin = Begin + Name.size() + 2;
    return Block.substr(TextBegin, End - (Name.size() + 3) - TextBegin);
  }

  // Splits at any run of white space, line breaks included; empty text gives an empty list.
  static std::vector<std::string> SSplit(const std::string& Text)
  {
    std::vector<std::string> Parts;
    std::istringstream Stream(Text);
    for (std::string Part; Stream >> Part; )
    {
      Parts.push_back(Part);
    }
    return Parts;
  }

  std::string mXml;
};
