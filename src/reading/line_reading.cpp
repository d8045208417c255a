/*
 * Implements the field reads of LineReading, which copy the reader's place into
 * model.diagnostics.place so that later record_error calls report at the right field, and its
 * single closing path. on_track and fill_gradient are helpers shared by the general and free
 * region parts for position checks and for writing the gradient cell by cell.
 */
#include "reading/line_reading.h"

#include "model/numeric.h"

namespace sb {

// name_ is declared before reader_, so it is already set when the reader's initializer opens the
// file by that name.
LineReading::LineReading(ReadingContext& ctx, std::string name)
    : context(ctx),
      model(ctx.model),
      sections(ctx.model, DescriptionSide::Line),
      name_(std::move(name)),
      encoding_(ctx.model),
      reader_(std::make_unique<FieldReader>(ctx.inputs.open_input(name_), ctx.inputs.path_of(name_))) {
  reader_->mirror_place_to(&model.diagnostics.last_field);
  reader_->watch_texts(&encoding_);
}

std::string LineReading::read_text() {
  model.InputField = reader_->read_text();
  return model.InputField;
}

std::string LineReading::read_keyword_field() {
  std::string field = read_text();
  reader_->mark_keyword();
  model.diagnostics.place = reader_->place();
  return field;
}

std::int32_t LineReading::read_reported_int() {
  const std::int32_t v = reader_->read_int();
  model.diagnostics.place = reader_->place();
  return v;
}

void LineReading::close_and_delete() {
  // The file is closed before it is deleted: an open file cannot be deleted everywhere.
  reader_.reset();
  context.inputs.remove(name_);
}

Step LineReading::stop_with(int code) {
  close_and_delete();
  record_error(model, code);
  return Step::Stop;
}

bool on_track(const ScenarioModel& model, std::int32_t p) {
  // Example: with track_upper() 100, p = 4900 passes ((4900 + 100) / 50 = 100) and p = 4901 fails
  // (100.02).
  return (static_cast<double>(p) + 100.0) / 50.0 <= static_cast<double>(model.track_upper());
}

void fill_gradient(LineReading& r, std::int32_t up_to) {
  // A do-while, so one cell is written even when gradientCell already reaches up_to; the value is
  // the gradient in force plus 100.
  do {
    r.model.cell(r.gradientCell).gradient = low8(static_cast<std::int64_t>(r.lastGradient) + 100);
    ++r.gradientCell;
  } while (r.gradientCell < up_to);
}

}  // namespace sb
