// What vek writes for one report line, gathered read by read.
#include "check/line_state.h"

#include <string.h>

#include "check/meaning.h"
#include "linefile/linefile.h"

namespace {

void keep(ShownLine* s, const Rewritten& r, int i) {
  s->note = r.note[i];
  s->len = r.len[i];
  s->text = r.text[i];
  if (s->text >= r.obuf && s->text < r.obuf + sizeof r.obuf) {
    memcpy(s->copy, r.text[i], r.len[i]);
    s->text = s->copy;
  }
}

}  // namespace

void clear(VekLines* v) {
  v->text.len = 0;
  v->reads = v->copied = v->written = v->counted = 0;
  v->notes = 0;
  v->nul_column = 0;
  v->nul_lost = false;
  v->option_rule = v->rule = nullptr;
}

bool add_rewrite(VekLines* v, const Rewritten& r) {
  if (v->copied++ == 0) {
    v->option_rule = r.option_rule;
    v->rule = r.rule;
  }
  v->notes |= note_bit(r.rule->notes);
  for (int i = 0; i < r.count; i++) {
    if (!r.note[i] && has_tokens(r.text[i], r.len[i]) && v->counted++ == 0)
      keep(&v->first_counted, r, i);
    if (v->written < VekLines::kShown) keep(&v->shown[v->written], r, i);
    v->written++;
    if (!r.note[i] &&
        !(append(&v->text, r.text[i], r.len[i]) && append(&v->text, "\n")))
      return false;
  }
  return true;
}

bool written_as_meant(const VekLines& v, const char* meant, size_t meant_len) {
  if (!has_tokens(meant, meant_len)) return v.counted == 0;
  return v.counted == 1 && same_tokens(v.first_counted.text,
                                       v.first_counted.len, meant, meant_len);
}

bool vek_writes(const VekLines& v, const char* text, size_t n) {
  return v.text.len > 0 && contains(v.text.data, v.text.len, text, n);
}
