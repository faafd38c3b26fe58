#!/usr/bin/env python3
"""Changes to the full screen's re-wrap, joins, pull-ups and quote window that a test must
notice: each is made in turn, the unit tests built and run (all of them, then all but the
model's tables), and the change put back. Run from the repository root with a built "build":
    python3 tools/model_mutants.py
"""
import subprocess, sys
M = [
 ("re-wrap: the space at a break kept", "src/fullscreen/text_model.cpp", "std::string rest = s.substr(cut + (at_space ? 1 : 0));", "std::string rest = s.substr(cut);"),
 ("re-wrap: breaks a column early", "src/fullscreen/text_model.cpp", "while (i < s.size() && col <= columns && i <= MAX_LINE_BYTES)", "while (i < s.size() && col < columns && i <= MAX_LINE_BYTES)"),
 ("re-wrap: a line that exactly fits is broken", "src/fullscreen/text_model.cpp", "if (s.size() > MAX_LINE_BYTES || text_columns(s) > columns_) {", "if (s.size() > MAX_LINE_BYTES || text_columns(s) >= columns_) {"),
 ("re-wrap: a typed space moves no word", "src/fullscreen/text_model.cpp", "const bool may_move_words = cp == ' ' &&", "const bool may_move_words = cp == '\\x01' &&"),
 ("join: a space put in", "src/fullscreen/text_model.cpp", "    prev->text += line->text;\n", "    prev->text += \" \" + line->text;\n"),
 ("join: the joined line's end lost", "src/fullscreen/text_model.cpp", "    prev->line_end.assign(line->line_end.view());\n    remove(line);", "    prev->line_end.assign(HARD_END);\n    remove(line);"),
 ("join: Del at a line's end does nothing", "src/fullscreen/text_model.cpp", "  set_cursor(line->next, 0);\n  if (backspace()) return true;", "  set_cursor(line->next, 0);\n  if (false) return true;"),
 ("pull-up: a whole line one column short", "src/fullscreen/text_model.cpp", "  if (text_columns(n->text) <= room && n->text.size() <= bytes_room) {", "  if (text_columns(n->text) < room && n->text.size() <= bytes_room) {"),
 ("pull-up: a piece one column short", "src/fullscreen/text_model.cpp", "if (n->text[i] == ' ' && end == i + 1 && i > 0 && col <= room) take = i;", "if (n->text[i] == ' ' && end == i + 1 && i > 0 && col < room) take = i;"),
 ("pull-up: the space left on the next line", "src/fullscreen/text_model.cpp", "n->text.erase(0, fits.piece + 1);", "n->text.erase(0, fits.piece);"),
 ("pull-up: the re-break stops at the edited line", "src/fullscreen/text_model.cpp", "if (pulled == PullUp::PIECE || (!past && p->next == from)) {", "if (pulled == PullUp::PIECE || (false && !past && p->next == from)) {"),
 ("quote: Space does not move on", "src/fullscreen/quote_picker.cpp", "      marked_[at_] = !marked_[at_];\n      if (at_ + 1 < lines) ++at_;", "      marked_[at_] = !marked_[at_];"),
 ("quote: A marks one line", "src/fullscreen/quote_picker.cpp", "marked_.assign(lines, true);", "marked_[at_] = true;"),
 ("quote: no split at the cursor", "src/fullscreen/quote_picker.cpp", "  if (model.cursor().at > 0) model.split();", "  if (false) model.split();"),
 ("quote: ESC puts the lines in", "src/fullscreen/quote_picker.cpp", "    case 27: return BACK;", "    case 27: return PUT_IN;"),
]
new_tests = "TextModel.EachEditGivesTheseLinesAndThisCursor:TextModel.TheQuoteWindowsKeysPutInTheseLines"
def run(filter_):
    r = subprocess.run(["build/tests/scrivo_tests", "--gtest_brief=1", "--gtest_filter=" + filter_], capture_output=True, text=True)
    return r.returncode != 0
caught = caught_old = 0
for name, path, old, new in M:
    src = open(path).read()
    assert old in src, name
    open(path, "w").write(src.replace(old, new, 1))
    try:
        b = subprocess.run(["cmake", "--build", "build", "-j", "15", "--target", "scrivo_tests"], capture_output=True, text=True)
        if b.returncode != 0:
            print("BUILD FAILED", name); continue
        all_ = run("*")
        old_ = run("*-" + new_tests)
        caught += all_; caught_old += old_
        print("%-55s caught: %s   without the new tables: %s" % (name, all_, old_))
    finally:
        open(path, "w").write(src)
print("caught %d of %d; without the new tables %d" % (caught, len(M), caught_old))
subprocess.run(["cmake", "--build", "build", "-j", "15", "--target", "scrivo_tests"], capture_output=True)
