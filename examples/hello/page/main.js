// Calls the native command `greet` with the name in the form, shows the answer, and tells the
// native side what it was answered with the event `greeted`.
const { invoke } = window.__KESTU__.core;
const { emit } = window.__KESTU__.event;

async function greet(name) {
  const shown = document.querySelector("#answer");
  try {
    const answer = await invoke("greet", { name });
    shown.textContent = answer;
    await emit("greeted", { answer });
  } catch (error) {
    shown.textContent = `No greeting: ${error}`;
    await emit("greeted", { error: String(error) });
  }
}

const form = document.querySelector("#greet-form");
form.addEventListener("submit", (event) => {
  event.preventDefault();
  greet(document.querySelector("#name").value);
});
// The first greeting comes without a click.
greet(document.querySelector("#name").value);
