// Writes a distribution directory: every file compressed under its
// compressed name, with the original's date, and "Setup.inf" describing
// them, its checksum computed as the setup program checks it.
#pragma once
#include <string>
#include <vector>

struct DistributionFile {
  std::string Path;     // the file to distribute (a Windows path)
  bool System = false;  // a shared file, installed by version
};

struct DistributionSpec {
  std::string OutputDir;
  std::string DefaultDestDir = "C:\\DYADEX";
  std::string AppName = "DYADEX.EXE";
  std::string AppExecName = "DYADEX.EXE";
  std::string AppHelpName = "DYADEX16.HLP";
  std::string AppDefaultFile = "DYADEX.INI";
  std::string PMOption = "183";
  std::string GroupName = "Dyadex";
  std::string DefaultGroupFile = "DYADEX.GRP";
  std::string GroupCaption = "Dyadex";
  std::string SetupAssoc = "DYX";
  std::vector<DistributionFile> Files;
};

// False, with the reason in *error, when a file cannot be read or written
// or has no 8.3 name.
bool WriteDistribution(const DistributionSpec& spec, std::string* error);
