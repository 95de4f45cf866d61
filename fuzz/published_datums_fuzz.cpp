// Arbitrary bytes as a file of published datums (CO-OPS JSON or name,value rows), and
// the frame of heights they give a station's predicted datums.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/printable_text.h"
#include "fuzz/fuzz_support.h"
#include "report/tide_datum.h"
#include "station/published_datums.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace estuvane;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto read = readPublishedDatums(text);
    if (!read) {
        const std::string& message = read.error().message;
        // Replacing unprintable characters must change nothing, which shows there were none; a
        // question mark that belongs to the message still passes.
        fuzz::require(
            !message.empty() && printableText(message, Unprintable::questionMark) == message,
            "a fault is told in one printable line");
        return 0;
    }
    fuzz::require(!read->datums.empty(), "a list read holds a datum");
    for (const PublishedDatum& datum : read->datums) {
        // Finiteness comes first because NaN is unequal to itself and would fail the lookup below
        // with a misleading message.
        fuzz::require(std::isfinite(datum.value), "every value is finite");
        // The lookup gives one value per name, so two entries of one name with different values
        // cannot both match.
        fuzz::require(publishedDatumValue(*read, datum.name) == datum.value,
                      "each name once, found by its name");
    }
    // The predicted side is fixed, in feet and shown in metres, so only the published list varies
    // with the input. A frame may be refused for want of a datum, but then the reason must be
    // printable.
    PredictedDatums predicted;
    predicted.mhw = 5.0;
    predicted.msl = 3.0;
    predicted.mllwFromMeanLevel = -3.1;
    for (TideDatum datum : {TideDatum::mllw, TideDatum::mhw, TideDatum::station}) {
        const auto frame =
            heightFrameOf(predicted, HeightUnit::feet, datum, HeightUnit::metres, &*read);
        if (frame) {
            // Finite heights are asked for only where datumAboveMllw is itself finite; otherwise
            // the frame passes unchecked.
            fuzz::require(std::isfinite(frame->shown(1.0)) || !std::isfinite(frame->datumAboveMllw),
                          "a frame of finite datums shows finite heights");
        } else {
            fuzz::require(printableText(frame.error(), Unprintable::questionMark) == frame.error(),
                          "a missing datum is told in one printable line");
        }
    }
    return 0;
}
