/* Where the program's code and tables lie in the file. The kernel maps a
   file's pages in blocks (up to 64 KiB around each page touched, or the
   page cache's whole folio), so what every run touches is kept together
   and what only some runs need lies behind it, where its pages stay out of
   the resident size:
   - the bulk renderer's kernels, one function per mode in each processor
     build, of which a dump runs one: behind the rest of the code, and
     behind .fini too, which every run reaches at its end;
   - the tables of a UTF-8 terminal's cell widths and of the CP932 forms of
     UTF-8 and EUC-JP characters: behind the rest of the read-only data.
   This only adds to the linker's own script (INSERT). The patterns name the
   sections that g++ and clang++ give template instances and inline
   variables; the assertions stop the link should a rename make one match
   nothing. */
SECTIONS
{
  .text.kernels : { *(.text._ZN*_build10run_blocks*) }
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

ASSERT(SIZEOF(.text.kernels) > 0, "layout.ld: no kernel matched .text._ZN*_build10run_blocks*");
ASSERT(SIZEOF(.rodata.rare) > 0, "layout.ld: no table matched the rare read-only data");
