// Images through a real installation: the control, driven through Invoke
// with the platform doubles, against the built tessaron-server. An upload
// is stored, rewritten, found again by the next load and deleted when the
// image is removed; a deletion never removes what the same save uploaded;
// awkward file names arrive and are addressed literally; and a hostile item
// cannot make the editor send the user's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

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

TEST_F(ImageRoundTripTest, ReplacingAServerImageByALocalFileOfTheSameNameKeepsTheNewFile) {
  writeFile(contentsFile("p q.png"), png("old"));
  writeFile(contentsFile("Sample 1.html"), "<P><IMG src=\"" + contentsUrl() + "p q.png\"></P>");
  writeFile(local.path() / "p q.png", png("new"));

  openItem();
  editAndSave("<P><IMG src=\"file://" + local.path().string() + "/p%20q.png\"></P>");
  EXPECT_EQ(offered, (Names{"del: p q.png | up: " + local.path().string() + "/p%20q.png[x]"}));
  EXPECT_EQ(boxTexts(), Names{});
  EXPECT_EQ(readFile(contentsFile("p q.png")), png("new")) << "the fresh upload is kept";
  EXPECT_EQ(storedItem(), "<P><IMG src=\"" + contentsUrl() + "p q.png\"></P>");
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
