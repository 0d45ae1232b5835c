// The application object's part that is the same over every window backend: the forms it
// owns, the main-form rule and its one instance. The backend supplies the rest of
// ui/application.h and the hooks this part calls: Application::MakeImpl and
// ImplDeleter (its own state, the window system opened and closed) and
// Application::FormAdopted (what its windows are told of a new form).
#include "ui/application.h"

namespace ui {

namespace {
Application* instance = nullptr;
}  // namespace

Application::Application(int& argc, char** argv, const ProgramIdentity& identity)
    : impl_(MakeImpl(argc, argv, identity)) {
  instance = this;
}

Application::~Application() {
  for (auto it = forms_.rbegin(); it != forms_.rend(); ++it) {
    it->first.reset();
    it->second();
  }
  forms_.clear();
  if (instance == this) instance = nullptr;
  // The backend's state goes last (impl_ is the first member), after every window.
}

Application& Application::Instance() { return *instance; }

std::vector<Form*> Application::Forms() const {
  std::vector<Form*> forms;
  for (const auto& [form, clearReference] : forms_) forms.push_back(form.get());
  return forms;
}

void Application::AdoptForm(std::unique_ptr<Form> form, std::function<void()> clearReference) {
  Form* adopted = form.get();
  forms_.emplace_back(std::move(form), std::move(clearReference));
  // The first form made is the main form.
  const bool main = mainForm_ == nullptr;
  if (main) mainForm_ = adopted;
  FormAdopted(*adopted, main);
  Call([adopted] { adopted->FormCreate(); });
  if (adopted->VisibleAtCreation()) adopted->Show();
}

}  // namespace ui
