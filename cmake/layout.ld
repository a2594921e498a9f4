/* Where the program's code and data lie in the file and in memory. The
   kernel maps a file's pages in blocks (up to 64 KiB around each page
   touched, or the page cache's whole folio), so what every run touches is
   kept together and what only some runs need lies behind it, where its
   pages stay out of the resident size and cost no page fault:
   - the bulk renderer's kernels, one function per mode in each processor
     build, of which a dump runs one, and the colour code, which only a
     coloured dump runs: behind the rest of the code, and behind .fini too,
     which every run reaches at its end;
   - the tables of a UTF-8 terminal's cell widths and of the CP932 forms of
     UTF-8 and EUC-JP characters: behind the rest of the read-only data;
   - the terminal's conversion buffer and the UTF-8 texts: behind the small
     variables, which then share the page that the loader has written
     already.
   This only adds to the linker's own script (INSERT). The patterns name the
   sections that g++ and clang++ give template instances and inline
   variables, and, with -ffunction-sections and -fdata-sections, functions
   and variables; the assertions stop the link should a rename make one
   match nothing. */
SECTIONS
{
  .text.kernels :
  {
    *(.text._ZN*_build10run_blocks*)
    *(.text.*colour*)
  }
}
INSERT AFTER .fini;

SECTIONS
{
  .rodata.rare :
  {
    *(.rodata.console_pairs .rodata.console_pair_row .rodata.console_single)
    *(.rodata.cp932_forms_*)
  }
}
INSERT AFTER .rodata;

SECTIONS
{
  .bss.rare (NOLOAD) :
  {
    *(.bss.*terminal_buffer* .bss.character_texts)
  }
}
INSERT AFTER .bss;

ASSERT(SIZEOF(.text.kernels) > 0, "layout.ld: no kernel matched");
ASSERT(SIZEOF(.rodata.rare) > 0, "layout.ld: no rare table matched");
ASSERT(SIZEOF(.bss.rare) > 0, "layout.ld: no large buffer matched");
