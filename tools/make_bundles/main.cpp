// Builds the sample bundles of our bundle format and the asset lists (".av") that name them, from a
// JSON description (data/bundles/bundles.json):
//
//   {"bundles": [{"file": "icons", "assets": [{"name": "Icon_Sword", "type": "Texture2D",
//                                                "text": "sword v{version}"}]}],
//    "lists": [{"version": 3, "attached": true,
//               "entries": [{"file": "icons", "version": 3, "revision": 1}],
//               "raw_lines": ["1,../escape,1,00000000000000000000000000000000"]}],
//    "skip": ["sounds"]}
//
// An asset gives its content as "text" ("{version}" is replaced by the bundle's version), as
// "file" (relative to the description), or as "random_bytes" with a "seed" (incompressible filler).
// A bundle with "scenes" ({"name": ..., "text"|"file": ...}) is a scene bundle.
// Every (bundle, version) that a list names is written to <out>/bundles/<version>/<file>; a list
// goes to <out>/av/<version>.av, and the attached list with its bundles also to <app>/Android/.
// "lookup" on an entry replaces the lookup names (the bundle's asset names joined with ":").
// The skip list goes to <app>/resources/skipassets.txt.
//
//   make_bundles --spec FILE --out DIR --app DIR [--stamp FILE]

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "apps/common/CommandLine.h"
#include "platform/content/BuiltinResources.h"
#include "platform/content/BundleWriter.h"
#include "platform/content/ContentPath.h"
#include "platform/content/Hash128.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::ordered_json;

// Run reads the description, indexes its bundle entries by file, clears the old output and then
// walks the lists. For each list entry BuildBundle collects the asset and scene bytes through
// Content and returns the finished bundle with its hash and lookup names, which Run writes out and
// turns into one line of the list. A list's text grows while its bundles are written, so the list
// file follows them on disk. Errors travel as exceptions to main, which prints them and returns
// the failure code; files written before the error stay.
std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The search resumes behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again and the loop ends. With version 12, "v{version}" matches at 1, becomes
// "v12", and the search goes on at 3. The pattern must not be empty, since an empty one matches at
// every position.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Deterministic filler that deflate cannot shrink, for bundles that take a while to download.
std::vector<std::uint8_t> RandomBytes(std::size_t count, std::uint64_t seed) {
    std::vector<std::uint8_t> out(count);
    // The + 1 gives seed 0 the state 1; a state of 0 would stay 0 through every shift and xor and
    // yield only zero bytes.
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
    for (auto& b : out) {
        // One xorshift round per byte. From state 1 the three steps give 0x2001, 0x2041 and
        // 0x40822041, and bits 24 to 31 make the first byte 0x40. Other shifts or another order
        // change the filler, and with it the bundle hashes.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = static_cast<std::uint8_t>(state >> 24);
    }
    return out;
}

// The keys are tried in the order text, file, random_bytes, and the first one present wins. An
// item with none of them is not an error but has empty content. Filler ignores the version, so it
// is the same in each version of a bundle.
std::vector<std::uint8_t> Content(const ordered_json& item, const fs::path& specFolder, int version) {
    if (item.contains("text"))
        return Bytes(Replace(item["text"].get<std::string>(), "{version}", std::to_string(version)));
    if (item.contains("file")) {
        const std::string file = item["file"].get<std::string>();
        // Checked before the join, because the path operator / drops specFolder when its right
        // side is absolute, and ".." would climb out of it.
        if (!engine::ContentPath::IsSafeRelativePath(file))
            throw std::runtime_error("unsafe source file " + file);
        auto bytes = engine::ReadWholeFile(specFolder / file, 64ull << 20);
        if (!bytes) throw std::runtime_error("cannot read " + file);
        // The placeholder is replaced in files too, binary ones included. A std::string keeps zero
        // bytes, so a file without the placeholder passes through unchanged.
        const std::string text(bytes->begin(), bytes->end());
        return Bytes(Replace(text, "{version}", std::to_string(version)));
    }
    if (item.contains("random_bytes"))
        return RandomBytes(item["random_bytes"].get<std::size_t>(), item.value("seed", 1u));
    return {};
}

// One bundle at one version. The hash belongs to exactly these bytes, so they must not change
// after it is computed; lookup stays empty when the bundle has no assets.
struct Built {
    std::vector<std::uint8_t> bytes;
    std::string hash;
    std::string lookup;
};

Built BuildBundle(const ordered_json& spec, const fs::path& specFolder, int version) {
    const std::string file = spec["file"].get<std::string>();
    engine::BundleWriter writer(engine::ContentPath::FileNameWithoutExtension(file));
    std::string lookup;
    for (const auto& asset : spec.value("assets", ordered_json::array())) {
        const std::string name = asset["name"].get<std::string>();
        const auto type = engine::AssetTypeFromName(asset["type"].get<std::string>());
        if (!type) throw std::runtime_error("unknown asset type in " + file);
        writer.AddAsset(name, *type, Content(asset, specFolder, version));
        // The separator goes in front of each name but the first, so assets A and B give "A:B".
        if (!lookup.empty()) lookup += ':';
        lookup += name;
    }
    // Scene names do not enter lookup, so for a bundle with scenes alone Run leaves the lookup
    // field out of the list line unless the entry brings its own.
    for (const auto& scene : spec.value("scenes", ordered_json::array()))
        writer.AddScene(scene["name"].get<std::string>(), [&] {
            const auto bytes = Content(scene, specFolder, version);
            return std::string(bytes.begin(), bytes.end());
        }());
    Built built;
    // Finish has to follow the last AddAsset and AddScene; the hash is taken from its result, the
    // same bytes that Run writes.
    built.bytes = writer.Finish();
    built.hash = engine::Hash128::Compute(built.bytes).ToString();
    built.lookup = lookup;
    return built;
}

void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    if (!engine::WriteFileAtomically(file, bytes)) throw std::runtime_error("cannot write " + file.string());
}

int Run(const fs::path& specFile, const fs::path& out, const fs::path& app, const fs::path& stamp) {
    const auto specBytes = engine::ReadWholeFile(specFile, 16u << 20);
    if (!specBytes) throw std::runtime_error("cannot read " + specFile.string());
    const auto spec = ordered_json::parse(specBytes->begin(), specBytes->end());
    const fs::path specFolder = specFile.parent_path();

    // The pointers refer into spec, which must outlive the map and stay unmodified. If two bundles
    // share a file name, the later one replaces the earlier.
    std::map<std::string, const ordered_json*> bundles;
    for (const auto& bundle : spec["bundles"]) {
        const std::string file = bundle["file"].get<std::string>();
        // This check also covers the list entries: an entry's file is used in a path only after it
        // was found among these keys.
        if (!engine::ContentPath::IsSafeRelativePath(file))
            throw std::runtime_error("unsafe bundle file " + file);
        bundles[file] = &bundle;
    }
    // Clearing waits until the description has parsed and its bundle names are accepted, so a
    // malformed one leaves the previous output in place. With an error_code, remove_all does not
    // throw on a file system error, and a folder that does not exist is no error.
    std::error_code error;
    fs::remove_all(out / "bundles", error);
    fs::remove_all(out / "av", error);
    fs::remove_all(app / "Android", error);

    int written = 0;
    for (const auto& list : spec["lists"]) {
        const int listVersion = list["version"].get<int>();
        const bool attached = list.value("attached", false);
        std::string text;
        for (const auto& entry : list["entries"]) {
            const std::string file = entry["file"].get<std::string>();
            const int version = entry["version"].get<int>();
            const auto found = bundles.find(file);
            if (found == bundles.end()) throw std::runtime_error("list names an unknown bundle " + file);
            // The entry's version counts here, not the list's: list 3 may name version 2 of a
            // bundle, which then goes to bundles/2/.
            const Built built = BuildBundle(*found->second, specFolder, version);
            Write(out / "bundles" / std::to_string(version) / file, built.bytes);
            // The app's copy has no version folder, so when attached entries name the same file in
            // several versions, the last one written remains.
            if (attached) Write(app / "Android" / file, built.bytes);
            ++written;
            // A line reads version,file,revision,hash and then the lookup names if there are some:
            // "3,icons,1,<hash>,Icon_Sword" for the sample description above.
            text += std::to_string(version) + "," + file + "," + std::to_string(entry.value("revision", 1)) +
                    "," + built.hash;
            // Presence decides, not content: an entry with an empty "lookup" drops the field even
            // if the bundle has assets.
            const std::string lookup =
                entry.contains("lookup") ? entry["lookup"].get<std::string>() : built.lookup;
            if (!lookup.empty()) text += "," + lookup;
            text += "\n";
        }
        // Raw lines are appended unchecked and build no bundle, so a list can carry entries that
        // are malformed or have no file behind them.
        for (const auto& raw : list.value("raw_lines", ordered_json::array()))
            text += raw.get<std::string>() + "\n";
        const std::string name = std::to_string(listVersion) + ".av";
        Write(out / "av" / name, Bytes(text));
        if (attached) Write(app / "Android" / name, Bytes(text));
    }
    // Without skip names the file is still written, empty, so names from an earlier run do not
    // survive.
    std::string skip;
    for (const auto& name : spec.value("skip", ordered_json::array()))
        skip += name.get<std::string>() + "\n";
    Write(app / "resources" / "skipassets.txt", Bytes(skip));
    // Last of all the writes, so a run that fails earlier does not renew the stamp.
    if (!stamp.empty()) Write(stamp, Bytes(std::to_string(written) + " bundles\n"));
    std::printf("make_bundles: %d bundles, %zu lists into %s\n", written, spec["lists"].size(), out.c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path specFile, out, appFolder, stamp;
    app::CommandLine cli(
        "make_bundles",
        "Builds the bundles and asset lists that the --spec file lists: the served copies into the "
        "out folder (bundles/<version>/<file>, av/<version>.av) and the app folder's shipped "
        "copies into the app folder (Android/<file>, Android/<version>.av, "
        "resources/skipassets.txt).");
    cli.add_option("--spec", specFile, "the JSON description of the bundles and lists")
        ->required()
        ->type_name("FILE");
    cli.add_option("--out", out, "the folder of the served copies")->required()->type_name("DIR");
    cli.add_option("--app", appFolder, "the app folder")->required()->type_name("DIR");
    cli.add_option("--stamp", stamp, "touched when everything is written")->type_name("FILE");
    if (const auto exit = cli.Parse(argc, argv)) return *exit;
    try {
        return Run(specFile, out, appFolder, stamp);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make_bundles: %s\n", e.what());
        return app::ExitCode::Failure;
    }
}
