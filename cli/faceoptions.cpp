/*
 * Registers --face and turns its text into two face numbers, one for each picture. Without the
 * option both stay 0, and facesAsked is then not looked at.
 */
#include "cli/faceoptions.h"

#include "cli/usageerror.h"

namespace zeltra::cli {

void AddFaceOptions(CommandLine& parser) {
    parser.Add({{"face"},
                "pairs --faces, morph --auto-faces, --fit faces: the face to take, counted left to "
                "right from "
                "1 (N in both pictures, N,M: N in the start picture, M in the end picture; "
                "default: the largest of each).",
                "N[,M]"});
}

FaceNumbers ParseFaceNumbers(const CommandLine& args, bool facesAsked) {
    if (!args.IsSet("face")) return {};
    if (!facesAsked && !(args.IsSet("fit") && args.Value("fit") == "faces"))
        throw UsageError{
            "--face needs the pairs from faces (--faces, --auto-faces) or --fit faces"};
    const std::string text = args.Value("face");
    const std::size_t comma = text.find(',');
    FaceNumbers n;
    // For "2" the comma operator copies start into end and yields true, so both pictures take face
    // 2. For "2,3" each half is parsed on its own. "2," fails on its empty second half and "1,2,3"
    // on the "2,3" left after the first comma.
    const bool good = comma == std::string::npos
                          ? ParseWholeNumber(text, n.start) && (n.end = n.start, true)
                          : ParseWholeNumber(text.substr(0, comma), n.start) &&
                                ParseWholeNumber(text.substr(comma + 1), n.end);
    if (!good || n.start < 1 || n.end < 1)
        throw UsageError{
            "--face needs a face number of at least 1, or two joined by a comma, not \"" + text +
            "\""};
    return n;
}

}  // namespace zeltra::cli
