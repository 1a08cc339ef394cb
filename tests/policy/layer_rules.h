// The layer rules of the source tree. Each source folder's README.md has a "May call:" line that
// names, in backticks, the folders whose headers its code may include and whose libraries its
// targets may link, for example
//
//     May call: `shell`, `platform/kit`, `platform/os`.
//
// A folder may always use its own files; nothing is inherited (a folder names every folder it
// uses, not only the one below it). A line without a backticked word allows no other folder.
// The checks read a tree given as text, so they run the same on the real tree and on a fixture.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

// Relative path ("data/save_data.cpp") -> file text.
using CSourceTree = std::map<std::string, std::string>;
// Folder -> the folders it uses or may use.
using CFolderGraph = std::map<std::string, std::set<std::string>>;

// A file's whole text ("" when it cannot be read).
std::string ReadText(const std::string& path);

// The folder of a relative path ("" for a file at the root).
std::string FolderOf(const std::string& path);
bool IsSourceFile(const std::string& path);  // .cpp or .h

// The backticked words of a README's "May call:" line; false when it has no such line.
bool ParseMayCall(const std::string& readme, std::set<std::string>* folders);

// The May-call lines of every folder of the tree that holds source files. A folder without a
// README or without the line is reported in problems.
CFolderGraph ReadMayCall(const CSourceTree& tree, std::vector<std::string>* problems);

struct CInclude {
  int line;
  std::string header;  // as written between the quotes
};
// The #include "..." lines of a source text (system headers in <> are another test's concern).
std::vector<CInclude> FindQuotedIncludes(const std::string& source);

// The folder an include names: the header's own folder, or the including folder for a bare name.
std::string IncludedFolder(const std::string& header, const std::string& fromFolder);

// Every include the May-call lines do not allow, one message each:
// "file:line: includes "header" (folder X), but F/README.md May call: A, B".
std::vector<std::string> CheckIncludes(const CSourceTree& tree, const CFolderGraph& mayCall);
// The other folders each source folder's code includes.
CFolderGraph IncludeGraph(const CSourceTree& tree);

// A circle in the graph, as "a -> b -> a"; empty when there is none.
std::string FindCircle(const CFolderGraph& graph);

// One build target as the build writes it for this test: name, source folder, type, links.
struct CLinkTarget {
  std::string name;
  std::string folder;  // relative to the source root
  std::string type;    // STATIC_LIBRARY, EXECUTABLE, ...
  std::vector<std::string> links;
};
// Lines "name<TAB>folder<TAB>type<TAB>link;link;..." with absolute folders under sourceRoot.
std::vector<CLinkTarget> ParseLinkGraph(const std::string& text, const std::string& sourceRoot);
// The folder-to-folder graph of the links between the targets listed.
CFolderGraph LinkFolderGraph(const std::vector<CLinkTarget>& targets);
// Links the May-call lines do not allow, and folders whose code includes another folder's headers
// without linking that folder's library (directly or through the libraries it links).
std::vector<std::string> CheckLinks(const std::vector<CLinkTarget>& targets, const CFolderGraph& mayCall,
                                    const CFolderGraph& includes);

// A README's list of its folder's files: every backticked `name.cpp`, `name.h`, `name.*` (each
// file of that name) or `name.cpp/.h` (both). Messages for each .cpp or .h file of the folder
// the README does not name, and for each file it names that is not there.
std::vector<std::string> CheckReadmeFiles(const std::string& folder, const std::string& readme,
                                          const std::vector<std::string>& files);

// The files of one folder in layers of their own, as the folders are. `layers` lists the folder's
// units from the bottom up, one a row; a unit is a file name without .cpp or .h, and `partOf`
// gives the unit of a file that has no header of its own. A file includes only headers of its own
// unit and of lower rows, so no two units of the folder depend on each other. Only the files
// directly in `folder` are read, and only their includes of that folder's own headers
// (subfolders and other folders are the folder test's). Messages for each include that is not
// below its file's row, for each file without a row, and for each unit of the table the folder
// does not hold.
using CUnitLayers = std::vector<std::vector<std::string>>;
std::vector<std::string> CheckUnitLayers(const std::string& folder, const CSourceTree& tree,
                                         const CUnitLayers& layers,
                                         const std::map<std::string, std::string>& partOf = {});
