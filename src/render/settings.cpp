/*
 * Defines the option settings as globals; reset_settings() repeats each initial value by hand, so
 * a new setting or changed default belongs in both places.
 */
#include "settings.h"

std::int32_t start_address = 0;
std::int32_t end_address = 0;
int opt_decimal = 0;
int opt_pc98 = 0;
int opt_guides = 0;
int opt_no_gaiji = 0;
int opt_ascii_only = 0;
int opt_jis = 0;
Encoding opt_encoding = Encoding::shift_jis;
Encoding sampled_encoding = Encoding::shift_jis;
ColourWhen opt_colour = ColourWhen::auto_detect;
bool colour_dump = false;

void reset_settings() {
  start_address = 0;
  end_address = 0;
  opt_decimal = opt_pc98 = opt_guides = opt_no_gaiji = opt_ascii_only = opt_jis = 0;
  opt_encoding = Encoding::shift_jis;
  // Left alone, an earlier dump's choice would still answer dump_encoding() under auto until the
  // next one is stored.
  sampled_encoding = Encoding::shift_jis;
  opt_colour = ColourWhen::auto_detect;
  colour_dump = false;
}
