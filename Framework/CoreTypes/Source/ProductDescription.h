#pragma once

#include "Framework/CoreTypes/Source/String.h"

// The product's identity as the core types see it: the text tokens, folder
// names, temporary names and the log header are built from these. Each
// function returns the same value on every call and never fails.
class TProductDescription
{
public:
  // The name with its major version run together: "Morvex2".
  static TString ProductName();
  // The maker's name, as hosts show it: "Ombrafeld".
  static TString ProductVendorName();

  // Maker folder and project folder below "Projects" of the developer tree;
  // used only to recognise a developer installation.
  static TString ProductProjectsLocation();

  static int MajorVersion();
  static int MinorVersion();
  static int RevisionVersion();

  // Marks a pre-release build; empty for a release.
  static TString AlphaOrBetaVersionString();

  // Written between "<" and ">".
  static TString BugReportEMailAddress();
  static TString SupportEMailAddress();

  static TString ProductHomeURL();
};
