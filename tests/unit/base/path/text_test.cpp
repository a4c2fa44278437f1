#include "kestu/path/text.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

namespace path = kestu::path;
using kestu::ErrorKind;
using kestu::Result;
using Json = nlohmann::json;

// Test inputs hold bytes that are not UTF-8 on purpose.
std::string show(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

template <class T>
Result<Json> as_json(Result<T> r) {
  if (!r) return std::unexpected(r.error());
  return Json(std::move(*r));
}

struct Case {
  std::string what;
  std::function<Result<Json>()> call;
  std::variant<Json, ErrorKind> expected;
};

Case normalize(std::string p, std::variant<Json, ErrorKind> e) {
  return {"normalize " + p, [p] { return as_json(path::normalize(p)); }, std::move(e)};
}
Case join(std::vector<std::string> ps, std::variant<Json, ErrorKind> e) {
  return {"join " + show(Json(ps)), [ps] { return as_json(path::join(ps)); }, std::move(e)};
}
Case resolve_from(std::string start, std::vector<std::string> ps, std::variant<Json, ErrorKind> e) {
  return {"resolve from " + start + " " + show(Json(ps)), [start, ps] { return as_json(path::resolve_from(start, ps)); },
          std::move(e)};
}
Case dirname(std::string p, std::variant<Json, ErrorKind> e) {
  return {"dirname " + p, [p] { return as_json(path::dirname(p)); }, std::move(e)};
}
Case extname(std::string p, std::variant<Json, ErrorKind> e) {
  return {"extname " + p, [p] { return as_json(path::extname(p)); }, std::move(e)};
}
Case basename(std::string p, std::optional<std::string> ext, std::variant<Json, ErrorKind> e) {
  return {"basename " + p + " " + ext.value_or("(none)"), [p, ext] { return as_json(path::basename(p, ext)); },
          std::move(e)};
}
Case is_absolute(std::string p, bool e) {
  return {"is_absolute " + p, [p] { return Result<Json>(path::is_absolute(p)); }, Json(e)};
}

TEST(PathText, EveryFunctionOverItsEdgeCases) {
  const auto invalid = ErrorKind::Other;  // a component that is not UTF-8 is refused
  const std::vector<Case> cases = {
      normalize("", ""),
      normalize(".", "."),
      normalize("..", ".."),
      normalize("a/./b/../c/", "a/c/"),
      normalize("/", "/"),
      normalize("//", "/"),
      normalize("a/b/", "a/b/"),
      normalize("a//b", "a/b"),
      normalize("./a", "a"),
      normalize("../a", "a"),
      normalize("/a/../..", "/"),
      normalize("/a/b/..", "/a"),
      // Nothing left: a trailing "/" must not turn the answer into the root.
      normalize("./", ""),
      normalize("a/../", ""),
      normalize("a/\xff/b", invalid),
      normalize("\xc3\xa9t\xc3\xa9/x", "\xc3\xa9t\xc3\xa9/x"),

      join({"a", "", "b"}, "a/b"),
      join({}, "."),
      join({"a", "../.."}, "."),
      join({"a/", "/b"}, "a/b"),
      join({"/a", "b/"}, "/a/b"),
      join({"a", ".", "b", ".."}, "a"),
      join({"a", "\xfe"}, invalid),

      resolve_from("/home/u", {}, "/home/u"),
      resolve_from("/home/u", {"a", "../b"}, "/home/u/b"),
      resolve_from("/home/u", {"a", "/etc", "x/"}, "/etc/x"),
      resolve_from("/home/u", {"../../../.."}, "/"),
      resolve_from("/home/u", {"", "./c"}, "/home/u/c"),
      resolve_from("/home/u", {"\x80"}, invalid),

      dirname("/", ErrorKind::NoParent),
      dirname("", ErrorKind::NoParent),
      dirname("//", ErrorKind::NoParent),
      dirname("file", ""),
      dirname("/a", "/"),
      dirname("a/b/", "a"),
      dirname("a//b", "a"),
      dirname("a/./b", "a"),
      dirname("./b", "."),
      dirname("/a/b/..", "/a/b"),
      dirname("..", ""),

      extname("archive.tar.gz", "gz"),
      extname(".bashrc", ErrorKind::NoExtension),
      extname("name.", ""),
      extname("noext", ErrorKind::NoExtension),
      extname("/dir.d/file", ErrorKind::NoExtension),
      extname("a/.hidden.txt", "txt"),
      extname("a/b.txt/", "txt"),
      extname("/", ErrorKind::NoExtension),
      extname("a/..", ErrorKind::NoExtension),
      extname("x.\xff", ErrorKind::NoExtension),

      basename("/x/file.txt", ".txt", "file"),
      basename("/x/file.txt", "file.txt", ""),
      basename("/x/file.txt", std::nullopt, "file.txt"),
      basename("/x/file.txt", ".md", "file.txt"),
      basename("a/b/", std::nullopt, "b"),
      basename("/", std::nullopt, ErrorKind::NoBasename),
      basename("", std::nullopt, ErrorKind::NoBasename),
      basename("a/..", std::nullopt, ErrorKind::NoBasename),
      basename("a/\xff", std::nullopt, "\xef\xbf\xbd"),

      is_absolute("/a", true),
      is_absolute("/", true),
      is_absolute("a/b", false),
      is_absolute("", false),
      is_absolute("./a", false),
  };
  for (const auto& c : cases) {
    const auto got = c.call();
    if (const auto* kind = std::get_if<ErrorKind>(&c.expected)) {
      ASSERT_FALSE(got.has_value()) << c.what << " answered " << show(*got);
      EXPECT_EQ(got.error().kind(), *kind) << c.what << ": " << got.error().message();
    } else {
      ASSERT_TRUE(got.has_value()) << c.what << " failed: " << got.error().message();
      EXPECT_EQ(*got, std::get<Json>(c.expected)) << c.what;
    }
  }
}

TEST(PathText, RefusalsSayWhatIsWrong) {
  auto got = path::normalize("a/\xff/b");
  ASSERT_FALSE(got);
  EXPECT_EQ(got.error().message(), "path \"a/\xef\xbf\xbd/b\" has a component that is not valid UTF-8");
  EXPECT_EQ(path::dirname("/").error().message(), "path does not have a parent");
  EXPECT_EQ(path::extname("x").error().message(), "path does not have an extension");
  EXPECT_EQ(path::basename("/", std::nullopt).error().message(), "path does not have a basename");
}

TEST(PathText, ResolveStartsFromTheCurrentDirectory) {
  std::error_code ec;
  const auto cwd = std::filesystem::current_path(ec).string();
  ASSERT_FALSE(ec);
  EXPECT_EQ(path::resolve({}), cwd);
  EXPECT_EQ(path::resolve({"x", "..", "y"}), path::push(cwd, "y"));
  EXPECT_EQ(path::resolve({"/x", "./y"}), "/x/y");
}

}  // namespace
