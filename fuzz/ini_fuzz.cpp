// INI files of any content parse without a fault; every key found is read back.
#include <cstdint>
#include <cstdlib>

#include "platform/os/ini_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CIniFile ini;
  IniParse(data, size, ini);
  for (const CIniSection& section : ini.sections) {
    for (const CIniEntry& entry : section.entries) {
      const std::wstring value = IniGetString(ini, section.name, entry.key, L"");
      if (value.size() > INI_VALUE_CAPACITY - 1) std::abort();
      IniGetInt(ini, section.name, entry.key, 0);
    }
  }
  IniGetString(ini, L"BODY", L"MY IP", L"default", 16);
  IniGetInt(ini, L"BODY", L"MATCH PORT", 7);
  return 0;
}
