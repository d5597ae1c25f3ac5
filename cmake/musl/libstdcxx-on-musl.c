// The few glibc names that the glibc-built libstdc++.a and libgcc_eh.a call and musl lacks, for the
// static musl build of the sound core and its tests. Built with musl-gcc; linked before musl's libc.a,
// with the linker wrapping __newlocale, __duplocale and __freelocale (see the toolchain file).
#define _GNU_SOURCE
#include <link.h>
#include <locale.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/random.h>

// 0: the process may have several threads, so libstdc++'s reference counts stay atomic.
char __libc_single_threaded = 0;

// glibc 2.36's source of std::random_device: the kernel's random bytes.
uint32_t arc4random(void) {
  uint32_t value = 0;
  while (getrandom(&value, sizeof value, 0) != (ssize_t)sizeof value) {
  }
  return value;
}

// [SECTION] Locales
//
// libstdc++'s "gnu" locale model reads a locale's character tables straight from glibc's
// struct __locale_struct: 13 category pointers, then the class, lower and upper tables. musl's struct
// is six category pointers. A locale handed to libstdc++ is therefore one that holds both: musl's
// category pointers first (what musl's functions read), glibc's table pointers where glibc has them,
// pointing at the glibc-compatible tables that musl keeps for glibc's ABI.
enum { MuslCategories = 6, GlibcCategories = 13 };

struct BothLocales {
  const void* categories[GlibcCategories];
  const unsigned short* classTable;
  const int32_t* lowerTable;
  const int32_t* upperTable;
  const char* names[GlibcCategories];
};

// musl keeps these for glibc's ABI without declaring them.
const unsigned short** __ctype_b_loc(void);
const int32_t** __ctype_tolower_loc(void);
const int32_t** __ctype_toupper_loc(void);

locale_t __real___newlocale(int mask, const char* name, locale_t base);
locale_t __real___duplocale(locale_t locale);
void __real___freelocale(locale_t locale);

static locale_t BothFrom(locale_t musl) {
  struct BothLocales* both = calloc(1, sizeof *both);
  if (!both)
    return 0;
  memcpy(both->categories, musl, MuslCategories * sizeof(void*));
  both->classTable = *__ctype_b_loc();
  both->lowerTable = *__ctype_tolower_loc();
  both->upperTable = *__ctype_toupper_loc();
  for (int category = 0; category < GlibcCategories; ++category)
    both->names[category] = "C";
  return (locale_t)both;
}

// musl's locales carry no tables of their own: the tables are those of the C locale. A base locale
// given is released, as glibc releases it; its categories are not merged (libstdc++ passes none).
locale_t __wrap___newlocale(int mask, const char* name, locale_t base) {
  locale_t musl = __real___newlocale(mask, name, 0);
  if (!musl)
    return 0;
  locale_t both = BothFrom(musl);
  __real___freelocale(musl);
  if (both && base)
    free(base);
  return both;
}

locale_t __wrap___duplocale(locale_t locale) {
  if (locale == LC_GLOBAL_LOCALE)
    return __real___duplocale(locale);
  struct BothLocales* copy = malloc(sizeof *copy);
  if (copy)
    memcpy(copy, locale, sizeof *copy);
  return (locale_t)copy;
}

void __wrap___freelocale(locale_t locale) {
  free(locale);
}

// [SECTION] Unwinding
//
// libgcc's unwinder asks glibc for the loaded object that holds a code address and for its
// PT_GNU_EH_FRAME section. The same answer comes from dl_iterate_phdr, which musl has also in static
// programs. The record's layout is glibc's on x86-64 (no data base, no entry count).
struct dl_find_object {
  unsigned long long dlfo_flags;
  void* dlfo_map_start;
  void* dlfo_map_end;
  struct link_map* dlfo_link_map;
  void* dlfo_eh_frame;
  unsigned long long reserved[7];
};

struct FoundObject {
  uintptr_t address;
  struct dl_find_object* result;
  int found;
};

static int FindObjectOf(struct dl_phdr_info* info, size_t size, void* context) {
  (void)size;
  struct FoundObject* search = context;
  uintptr_t start = UINTPTR_MAX, end = 0;
  int holds = 0;
  void* ehFrame = 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)* header = &info->dlpi_phdr[i];
    const uintptr_t begin = info->dlpi_addr + header->p_vaddr;
    if (header->p_type == PT_LOAD) {
      if (begin < start)
        start = begin;
      if (begin + header->p_memsz > end)
        end = begin + header->p_memsz;
      if (search->address >= begin && search->address < begin + header->p_memsz)
        holds = 1;
    } else if (header->p_type == PT_GNU_EH_FRAME) {
      ehFrame = (void*)begin;
    }
  }
  if (!holds)
    return 0;
  memset(search->result, 0, sizeof *search->result);
  search->result->dlfo_map_start = (void*)start;
  search->result->dlfo_map_end = (void*)end;
  search->result->dlfo_eh_frame = ehFrame;
  search->found = 1;
  return 1;
}

int _dl_find_object(void* address, struct dl_find_object* result) {
  struct FoundObject search = {(uintptr_t)address, result, 0};
  dl_iterate_phdr(FindObjectOf, &search);
  return search.found ? 0 : -1;
}
