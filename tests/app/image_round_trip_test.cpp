// Images through a real installation: the control, driven through Invoke
// with the platform doubles, against the built tessaron-server. An upload
// is stored, rewritten, found again by the next load and deleted when the
// image is removed; a deletion never removes what the same save uploaded;
// an upload never replaces a server image unasked; awkward file names arrive and are addressed
// literally; and a hostile item cannot make the editor send the user's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "control/application.h"
#include "control/ax_impl.h"
#include "control/class_factory.h"
#include "control/com_test_support.h"
#include "exchange/document_template.h"
#include "exchange/editing_context.h"
#include "exchange/http_client.h"
#include "images/upload_form.h"
#include "settings/lang.h"
#include "support/fake_platform.h"
#include "support/temp_dir.h"
#include "tessaron_server_process.h"

namespace pellora {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::TempDir;
using test::Variant;
using test::writeFile;
using Names = std::vector<std::string>;

const std::string kToken = "0f3c9a7e51d2b8846a0e7c3f92d1b5a6";

std::string png(const std::string& tail) { return "\x89PNG\r\n\x1A\n" + tail; }

class ImageRoundTripTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(root.path() / "contents");
    server = std::make_unique<test::ServerProcess>(Names{
        "--root", root.path().string(), "--token", kToken, "--base", "/tessaron", "--port", "0"});
    resetEditingContextForTesting();
    resetLanguageCodeForTesting();
  }
  void TearDown() override {
    releaseControl();
    resetLanguageCodeForTesting();
    server.reset();
  }

  // A fresh control, as a host page creates one for each visit.
  void newControl() {
    releaseControl();
    IClassFactory* factory = nullptr;
    ASSERT_EQ(getClassObject(CLSID_axEdit, IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPellora, reinterpret_cast<void**>(&control)),
              S_OK);
    factory->Release();
    surface = fake.platform.lastSurface();
  }
  void releaseControl() {
    if (control) control->Release();
    control = nullptr;
    application() = {};
  }

  HRESULT invoke(DISPID id, std::vector<VARIANT> args = {}) {
    std::reverse(args.begin(), args.end());  // dispatch arguments go last-first
    DISPPARAMS params{args.data(), nullptr, static_cast<std::uint32_t>(args.size()), 0};
    Variant result;
    const HRESULT hr =
        control->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result.v, nullptr, nullptr);
    for (auto& arg : args) VariantClear(&arg);
    return hr;
  }

  // A new control on "Sample 1", loaded.
  void openItem() {
    newControl();
    const std::string& url = server->baseUrl();
    VARIANT a, b, c;
    Variant::string(a, std::u16string(url.begin(), url.end()));
    Variant::string(b, u"Sample 1");
    Variant::string(c, std::u16string(kToken.begin(), kToken.end()));
    ASSERT_EQ(invoke(DISPID_Params, {a, b, c}), S_OK);
    ASSERT_EQ(invoke(DISPID_Load), S_OK);
  }

  // The user's edit in the visual view, then Save with the image dialog
  // answered OK after `act`; what it offered is kept in `offered`.
  void editAndSave(const std::string& body, std::function<void(TUploadForm&)> act = {}) {
    surface->document = wrapInDocumentTemplate(body);
    TUploadForm& dialog = *application().UploadForm;
    fake.platform.modalPresenter.scripts["UploadForm"] = [this, &dialog, act](ui::Form&) {
      std::string text = "del:";
      for (const auto& item : dialog.clbImagesDel.items()) text += " " + item;
      text += " | up:";
      for (std::size_t i = 0; i < dialog.clbImagesUp.items().size(); ++i) {
        text += " " + dialog.clbImagesUp.items()[i] +
                (dialog.clbImagesUp.itemChecked(static_cast<int>(i)) ? "[x]" : "[ ]");
      }
      offered.push_back(text);
      if (act) act(dialog);
      return ui::mrOk;
    };
    ASSERT_EQ(invoke(DISPID_Save), S_OK);
  }

  fs::path contentsFile(const std::string& name) const { return root.path() / "contents" / name; }
  std::string contentsUrl() const { return server->baseUrl() + "/contents/"; }
  std::string storedItem() const { return readFile(contentsFile("Sample 1.html")); }
  Names boxTexts() const {
    Names texts;
    for (const auto& shown : fake.platform.boxes.shown) texts.push_back(shown.text);
    return texts;
  }
  std::map<std::string, std::string> contentsFolderFiles() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(root.path() / "contents")) {
      files[entry.path().filename().string()] = readFile(entry.path());
    }
    return files;
  }
  Names contentsFolder() const {
    Names names;
    for (const auto& entry : fs::directory_iterator(root.path() / "contents")) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  test::ScopedFakePlatform fake;
  TempDir root;
  TempDir local;
  std::unique_ptr<test::ServerProcess> server;
  IPellora* control = nullptr;
  test::FakeEditingSurface* surface = nullptr;
  Names offered;
};

TEST_F(ImageRoundTripTest, AnUploadIsFoundByTheNextLoadAndDeletedWhenRemoved) {
  writeFile(contentsFile("Sample 1.html"), "<P>text</P>");
  writeFile(local.path() / "p q.png", png("fresh"));
  // An older item still names this file by its encoded address.
  writeFile(contentsFile("r s.png"), png("older"));
  const std::string older = "<IMG src=\"" + contentsUrl() + "r%20s.png\">";

  openItem();
  editAndSave("<P>text</P>" + older + "<IMG src=\"file://" + local.path().string() +
              "/p%20q.png\">");
  EXPECT_EQ(boxTexts(), Names{});
  EXPECT_EQ(readFile(contentsFile("p q.png")), png("fresh"));
  EXPECT_EQ(storedItem(), "<P>text</P>" + older + "<IMG src=\"" + contentsUrl() + "p q.png\">");
  ASSERT_FALSE(application().editorExists()) << "the save was acknowledged";
  exchange::TIdHTTP http;
  EXPECT_EQ(http.Get(contentsUrl() + "p%20q.png"), png("fresh")) << "served where it points";

  openItem();
  editAndSave("<P>text</P>");
  EXPECT_EQ(offered.back(), "del: r%20s.png p q.png | up:");
  EXPECT_EQ(boxTexts(), Names{}) << "both deletions found their file";
  EXPECT_EQ(contentsFolder(), Names{"Sample 1.html"});
  EXPECT_EQ(storedItem(), "<P>text</P>");
}

// An upload whose name is taken on the server, or by another upload of the
// same save, goes to a free name unless the user chose to replace the
// server's image; the other items' pictures stay as they were.
TEST_F(ImageRoundTripTest, AnUploadNeverReplacesAServerImageUnasked) {
  using Files = std::map<std::string, std::string>;
  const std::string other = "/other/logo.png", mine = "/mine/logo.png", a1 = "/1/a.png",
                    a2 = "/2/a.png", pq = "/p%20q.png";
  const auto up = [&](const std::string& relative) { return local.path().string() + relative; };
  const auto img = [&](const std::string& relative) {
    return "<IMG src=\"file://" + up(relative) + "\">";
  };
  const auto served = [&](const std::string& name) {
    return "<IMG src=\"" + contentsUrl() + name + "\">";
  };
  const std::string onServer = " is already on the server";
  const auto replace = [](int row) {
    return [row](TUploadForm& d) { d.clbImagesUp.setItemChecked(row, true); };
  };
  const struct Row {
    const char* what;
    Files server;  // besides the item
    std::string loaded, saved;
    std::function<void(TUploadForm&)> act;
    std::string offered, stored;
    Files after;
  } rows[] = {
      {"a name another item uses",
       {{"logo.png", png("theirs")}},
       "<P>x</P>",
       img(other),
       {},
       "del: | up: " + up(other) + " as logo-1.png: logo.png" + onServer +
           "[x]     Replace logo.png on the server instead[ ]",
       served("logo-1.png"),
       {{"logo.png", png("theirs")}, {"logo-1.png", png(other)}}},
      {"the user chose to replace it",
       {{"logo.png", png("theirs")}},
       "<P>x</P>",
       img(other),
       replace(1),
       "",
       served("logo.png"),
       {{"logo.png", png(other)}}},
      {"numbers taken too",
       {{"logo.png", png("theirs")}, {"logo-1.png", png("one")}},
       "<P>x</P>",
       img(other),
       {},
       "del: | up: " + up(other) + " as logo-2.png: logo.png" + onServer +
           "[x]     Replace logo.png on the server instead[ ]",
       served("logo-2.png"),
       {{"logo.png", png("theirs")}, {"logo-1.png", png("one")}, {"logo-2.png", png(other)}}},
      {"two local files of one name",
       {},
       "<P>x</P>",
       img(a1) + img(a2),
       {},
       "del: | up: " + up(a1) + "[x] " + up(a2) +
           " as a-1.png: another image of this save is "
           "a.png[x]",
       served("a.png") + served("a-1.png"),
       {{"a.png", png(a1)}, {"a-1.png", png(a2)}}},
      {"two of one name and the server's, replaced by the first",
       {{"logo.png", png("theirs")}},
       "<P>x</P>",
       img(other) + img(mine),
       replace(1),
       "",
       served("logo.png") + served("logo-2.png"),
       {{"logo.png", png(other)}, {"logo-2.png", png(mine)}}},
      {"the item's own image swapped for a file of its name",
       {{"p q.png", png("old")}},
       served("p q.png"),
       img(pq),
       {},
       "del: p q.png | up: " + up(pq) + " as p q-1.png: p q.png" + onServer +
           "[x]     Replace p q.png on the server instead[ ]",
       served("p q-1.png"),
       {{"p q-1.png", png(pq)}}},
      {"the same, replaced deliberately",
       {{"p q.png", png("old")}},
       served("p q.png"),
       img(pq),
       replace(1),
       "",
       served("p q.png"),
       {{"p q.png", png(pq)}}},
  };
  for (const std::string& file : {other, mine, a1, a2}) {
    fs::create_directories(fs::path(up(file)).parent_path());
    writeFile(up(file), png(file));
  }
  writeFile(local.path() / "p q.png", png(pq));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    for (const auto& [name, bytes] : Files(contentsFolderFiles())) fs::remove(contentsFile(name));
    for (const auto& [name, bytes] : row.server) writeFile(contentsFile(name), bytes);
    writeFile(contentsFile("Sample 1.html"), row.loaded);
    offered.clear();
    openItem();
    editAndSave(row.saved, row.act);
    ASSERT_EQ(offered.size(), 1u);
    if (!row.offered.empty()) {
      EXPECT_EQ(offered[0], row.offered);
    }
    EXPECT_EQ(boxTexts(), Names{});
    EXPECT_EQ(storedItem(), row.stored);
    Files after = contentsFolderFiles();
    after.erase("Sample 1.html");
    EXPECT_EQ(after, row.after);
  }
}

TEST_F(ImageRoundTripTest, AwkwardFileNamesArriveAndAreAddressedLiterally) {
  const std::string bystander = "<IMG src=\"b.png\"><IMG src=\"cc.png\">";
  const struct Case {
    std::string onDisk, spelled, address;
  } cases[] = {
      {"photo (1).png", "photo%20(1).png", "photo (1).png"},
      {"a+b.png", "a+b.png", "a+b.png"},
      {"c++.png", "c++.png", "c++.png"},
      {"a|b.png", "a|b.png", "a|b.png"},
      {"[x]{2}.png", "[x]{2}.png", "[x]{2}.png"},
      {"100%.png", "100%25.png", "100%25.png"},
      {"a#b.png", "a%23b.png", "a%23b.png"},
  };
  writeFile(contentsFile("Sample 1.html"), "<P>text</P>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.onDisk);
    writeFile(local.path() / c.onDisk, png(c.onDisk));
    fake.platform.boxes.shown.clear();
    openItem();
    const std::string image =
        "<IMG src=\"file://" + local.path().string() + "/" + c.spelled + "\">";
    editAndSave(image + bystander);
    EXPECT_EQ(boxTexts(), Names{});
    EXPECT_EQ(readFile(contentsFile(c.onDisk)), png(c.onDisk));
    EXPECT_EQ(storedItem(), "<IMG src=\"" + contentsUrl() + c.address + "\">" + bystander);
    EXPECT_FALSE(application().editorExists());
  }
}

TEST_F(ImageRoundTripTest, AHostileItemCannotMakeTheEditorSendTheUsersFiles) {
  const fs::path home = local.path() / "home";
  writeFile((fs::create_directories(home / ".ssh"), home / ".ssh" / "id_rsa"),
            "-----BEGIN OPENSSH PRIVATE KEY-----\n");
  writeFile(home / "photo.png", png("photo"));
  const std::string key = "file://" + (home / ".ssh" / "id_rsa").string();
  const std::string around = "file://" + (home / "x" / ".." / "photo.png").string();
  const std::string hostile = "<P><IMG src=\"" + key + "\"><IMG src=\"" + around +
                              "\"><IMG src=\"file:///proc/self/environ\"></P>";
  writeFile(contentsFile("Sample 1.html"), hostile);

  // Saved as loaded, in German: every entry is marked and unchecked, and
  // nothing is sent but the item itself.
  openItem();
  selectGermanLanguage();
  editAndSave(hostile);
  ASSERT_EQ(offered.size(), 1u);
  EXPECT_EQ(offered[0], "del: | up: " + key.substr(7) + " (kam mit dem Inhalt)[ ] " +
                            around.substr(7) + " (kam mit dem Inhalt)[ ] " +
                            "/proc/self/environ (kam mit dem Inhalt)[ ]");
  EXPECT_EQ(boxTexts(), Names{});
  EXPECT_EQ(contentsFolder(), Names{"Sample 1.html"});
  EXPECT_EQ(storedItem(), hostile);

  // The user checks the key anyway, and a removed server image waits for
  // deletion: the key is refused before any request, nothing changes.
  writeFile(contentsFile("old.png"), png("old"));
  writeFile(contentsFile("Sample 1.html"), hostile + "<IMG src=\"" + contentsUrl() + "old.png\">");
  offered.clear();
  openItem();
  editAndSave(hostile, [](TUploadForm& d) {
    d.clbImagesUp.setItemChecked(0, true);
    d.clbImagesUp.setItemChecked(1, true);
  });
  EXPECT_EQ(offered.size(), 1u);
  EXPECT_EQ(boxTexts(), (Names{"File \"" + key.substr(7) + "\" is not an image!"}));
  EXPECT_EQ(contentsFolder(), (Names{"Sample 1.html", "old.png"}));
  EXPECT_NE(storedItem().find("old.png"), std::string::npos) << "the item is not stored";
  EXPECT_TRUE(application().editorExists());
}

}  // namespace
}  // namespace pellora
