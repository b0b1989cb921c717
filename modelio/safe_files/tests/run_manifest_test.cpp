// The digest against published vectors, and a manifest written and read back.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <tuple>

#include "modelio/run_manifest.hpp"
#include "modelio/sha256.hpp"
#include "temp_workspace.hpp"

namespace {

// The lengths sit where the padding changes shape: 55 bytes plus one marker byte and the 8-byte
// length fill a block exactly (55 + 1 + 8 = 64), 56 need a second block, and 119 fill two (119 + 1
// + 8 = 128). The one-call function is checked first, then the incremental class with a kernel
// chosen by hand.
TEST(Sha256, PublishedVectorsAndPaddingBoundaries) {
  // FIPS 180-4's examples, then messages around the 56- and 64-byte limits of
  // the last block's padding (values from an independent implementation).
  const std::vector<std::tuple<std::string, std::string_view>> cases{
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
      {std::string(65, 'x'), "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
      {std::string(119, 'x'), "000b48d4edf0fa7bee3c6236ecd2785baa5db4eeb8bb54341b029e0d9fa5fb0c"},
  };
  for (const auto& [message, digest] : cases) EXPECT_EQ(modelio::sha256_hex(message), digest) << message.size();
  // Each copy that runs here, the message whole, in uneven pieces (some
  // blocks straight from the bytes, some gathered), and a million "a": many
  // blocks, and a length beyond 2^16 bits.
  for (const auto kernel : {modelio::sha256_kernel::plain, modelio::sha256_kernel::sha_extensions}) {
    // A kernel this processor lacks is skipped, not failed, so a pass on such a machine says
    // nothing about that kernel.
    if (!modelio::sha256_kernel_runs_here(kernel)) continue;
    SCOPED_TRACE(static_cast<int>(kernel));
    for (const auto& [message, digest] : cases) {
      // One more than the size puts the whole message into one update, and keeps the step above
      // zero. Pieces of 7 must be gathered across calls, since 7 does not divide 64; pieces of 70
      // hold a full block and a rest, so 119 bytes arrive as 70 and 49.
      for (const std::size_t piece : {message.size() + 1, std::size_t{7}, std::size_t{70}}) {
        modelio::sha256 h(kernel);
        // The last piece is cut short by substr. The empty message makes no update at all, which
        // checks the digest of an untouched object.
        for (std::size_t at = 0; at < message.size(); at += piece) h.update(std::string_view(message).substr(at, piece));
        EXPECT_EQ(h.hex_digest(), digest) << message.size() << " bytes in pieces of " << piece;
      }
    }
    modelio::sha256 h(kernel);
    // A million bytes are exactly 15,625 blocks of 64, so the padding takes a block of its own.
    h.update(std::string(1'000'000, 'a'));
    EXPECT_EQ(h.hex_digest(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
  }
}

TEST(RunManifest, WrittenAndReadBack) {
  modelio::run_manifest m;
  m.program = "ghguncertainty";
  m.version = "1.0";
  m.complete = true;
  m.settings = {{"seed", "42"}, {"base_year", ""}};
  // The second input has both awkward cases at once: a path that begins with a blank, and no
  // digest.
  m.inputs = {{"Processing/numyears.txt", std::string(64, 'a')}, {" Production/odd name.txt", ""}};
  m.outputs = {{"Report/uncertainty.csv", std::string(64, '0')}};
  const std::string text = modelio::manifest_text(m);
  // The whole text is compared, so blanks count: an empty setting value leaves one at the end of
  // its line, and after "-" the second blank belongs to the path.
  EXPECT_EQ(text,
            "ghgmodel run manifest 1\nprogram ghguncertainty 1.0\nstate complete\nsetting seed 42\nsetting "
            "base_year \ninput " +
                std::string(64, 'a') + " Processing/numyears.txt\ninput -  Production/odd name.txt\noutput " +
                std::string(64, '0') + " Report/uncertainty.csv\n");
  const modelio::manifest_reading back = modelio::parse_manifest(text);
  // This has to be an ASSERT, as the lines below dereference the optional.
  ASSERT_TRUE(back.manifest) << back.problem;
  EXPECT_EQ(back.manifest->program, "ghguncertainty");
  EXPECT_TRUE(back.manifest->complete);
  // A null pointer means the setting is absent, which must stay distinct from one that is present
  // with an empty value.
  ASSERT_NE(back.manifest->setting("base_year"), nullptr);
  EXPECT_EQ(*back.manifest->setting("base_year"), "");
  // The path keeps its blanks; an unreadable file has no digest.
  ASSERT_NE(back.manifest->input(" Production/odd name.txt"), nullptr);
  EXPECT_EQ(back.manifest->input(" Production/odd name.txt")->digest, "");
  EXPECT_EQ(back.manifest->output("Report/uncertainty.csv")->digest, std::string(64, '0'));
  m.complete = false;
  EXPECT_FALSE(modelio::parse_manifest(modelio::manifest_text(m)).manifest->complete);
}

TEST(RunManifest, RefusesWhatItDoesNotKnow) {
  const std::string head = "ghgmodel run manifest 1\nprogram ghgtally 1.0\nstate complete\n";
  const std::vector<std::pair<std::string, std::string_view>> cases{
      {"", "line 1: the file is empty"},
      {"ghgmodel run manifest 2\n", "line 1: not a run manifest of a version this program knows"},
      {head + "input abc Processing/numyears.txt\n", "line 4: \"abc\" is not a SHA-256 digest"},
      {head + "input -\n", "line 4: a file line without its path"},
      {head + "colour red\n", "line 4: \"colour\" is not one of the manifest's words"},
      {head + "input - Processing/numyears.txt", "line 4: the line has no line feed"},
      {"ghgmodel run manifest 1\nstate running\n", "line 2: the file ends before its program and state lines"},
      {"ghgmodel run manifest 1\nprogram ghgtally 1.0\nstate done\n", "line 3: a state other than"},
  };
  for (const auto& [text, problem] : cases) {
    const modelio::manifest_reading r = modelio::parse_manifest(text);
    EXPECT_FALSE(r.manifest) << text;
    // Only the beginning is compared, so a case may stop in mid-sentence, as "a state other than"
    // does.
    EXPECT_TRUE(r.problem.starts_with(problem)) << r.problem;
  }
}

TEST(RunManifest, DigestsOfFilesAsTheyAreNow) {
  const testsupport::temp_workspace ws;
  ws.write("a.txt", "abc");
  // The repeated name stands after the missing one, so the checks below also fix the order: by
  // first appearance.
  const auto digests = modelio::digests_of_files({"a.txt", "missing.txt", "a.txt"});
  ASSERT_EQ(digests.size(), 2u);  // each path once
  EXPECT_EQ(digests[0].digest, modelio::sha256_hex("abc"));
  EXPECT_EQ(digests[1].digest, "");
  // Two empty digests are equal as strings, but they stand for files that could not be read, so
  // they must not count as the same content.
  EXPECT_FALSE(modelio::same_content("", ""));
  EXPECT_TRUE(modelio::same_content(digests[0].digest, modelio::digest_of_file("a.txt")));
}

}  // namespace
