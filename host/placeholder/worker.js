// Module worker of the stand-in page: answers a ping so the page knows workers may run.
self.addEventListener('message', (event) => {
  if (event.data === 'ping') self.postMessage('pong');
});
